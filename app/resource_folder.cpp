#include "app/resource_folder.h"

#include <windows.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/run_error.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "resources/resource_ids.h"

namespace vexmoor::app {
namespace {

constexpr std::wstring_view folder_prefix = L"Vexmoor-";

// Full control for Administrators and SYSTEM, inherited by what goes inside; "P" keeps
// ProgramData's own grants (users may create and own things there) from flowing in.
constexpr const wchar_t* administrators_only = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

[[noreturn]] void fail(const std::string& what, DWORD code)
{
    throw RunError(what + ": " + win32::error_text(code));
}

}  // namespace

// From the system's own record, not the ProgramData variable, which the user can set.
std::wstring program_data()
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path);
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(path, &CoTaskMemFree);
    if (FAILED(result))
        fail("The ProgramData folder could not be found", static_cast<DWORD>(result));
    return path;
}

void create_private_folder(const std::wstring& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(administrators_only, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        fail("Could not build the permissions for Administrators and SYSTEM", GetLastError());
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // Fails on anything already there, a planted folder or link included.
    if (!CreateDirectoryW(path.c_str(), &attributes))
        fail("Could not create the folder " + win32::narrow(path), GetLastError());
}

namespace {

// A name nobody can have made ready for us in advance.
std::wstring unique_name()
{
    GUID guid;
    const HRESULT result = CoCreateGuid(&guid);
    if (FAILED(result))
        fail("No unique name for the resource folder", static_cast<DWORD>(result));
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    std::wstring name(folder_prefix);
    name.append(text + 1, 36);  // without the braces
    return name;
}

// The installer the exe carries, as the loader mapped it.
std::string_view embedded_installer()
{
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VEXMOOR_SETUP_EXE), RT_RCDATA);
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        fail("The Edge installer is missing from the program", GetLastError());
    return {static_cast<const char*>(bytes), SizeofResource(nullptr, found)};
}

// True when the file holds exactly these bytes.
bool holds(const std::wstring& path, std::string_view bytes)
{
    const auto file = win32::own_file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || static_cast<std::uint64_t>(size.QuadPart) != bytes.size())
        return false;
    std::string read(64 * 1024, '\0');
    for (std::size_t at = 0; at < bytes.size();) {
        DWORD count = 0;
        if (!ReadFile(file.get(), read.data(), static_cast<DWORD>(read.size()), &count, nullptr) || count == 0)
            return false;
        if (bytes.substr(at, count) != std::string_view(read.data(), count))
            return false;
        at += count;
    }
    return true;
}

void write_embedded_installer(const std::wstring& target)
{
    const std::string_view installer = embedded_installer();
    if (holds(target, installer))
        return;
    const void* bytes = installer.data();
    const auto size = static_cast<DWORD>(installer.size());

    const auto file = win32::own_file(
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        fail("Could not create " + win32::narrow(target), GetLastError());
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes, size, &written, nullptr) || written != size)
        fail("Could not write " + win32::narrow(target), GetLastError());
}

// A folder handle that does not follow a link. Without FILE_SHARE_DELETE among share, nobody
// else can delete, rename or swap the folder while it is held.
win32::UniqueHandle hold_folder(const std::wstring& path, DWORD share, DWORD access = FILE_READ_ATTRIBUTES)
{
    return win32::own_file(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Exactly as unique_name makes them: "Vexmoor-" and a GUID, upper-case hex, without braces.
bool is_resource_folder_name(std::wstring_view name)
{
    if (!name.starts_with(folder_prefix))
        return false;
    name.remove_prefix(folder_prefix.size());
    if (name.size() != 36)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != L'-' : !((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F')))
            return false;
    }
    return true;
}

// True when the folder behind the handle holds nothing but a file setup.exe (or nothing).
// Listed through the handle itself: what is looked into is the folder that was checked.
bool holds_only_an_installer(HANDLE folder, const std::wstring& path)
{
    try {
        for (const auto& entry : win32::list_open_folder(folder, win32::narrow(path))) {
            if (_wcsicmp(entry.name.c_str(), L"setup.exe") != 0 || (entry.attributes & FILE_ATTRIBUTE_DIRECTORY))
                return false;
        }
        return true;
    } catch (const RunError&) {
        return false;
    }
}

// Removes one leftover folder when it is a plain folder that no running instance holds and
// that holds nothing but setup.exe; anything else stays as it is.
void sweep_folder(const std::wstring& path)
{
    // A running instance holds its folder without delete sharing: asking for DELETE fails then.
    const auto folder =
        hold_folder(path, FILE_SHARE_READ | FILE_SHARE_WRITE, DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES);
    BY_HANDLE_FILE_INFORMATION information;
    if (!folder || !GetFileInformationByHandle(folder.get(), &information))
        return;
    const DWORD attributes = information.dwFileAttributes;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    // Held as it is, the folder cannot be swapped for a link before setup.exe goes.
    if (!holds_only_an_installer(folder.get(), path))
        return;
    DeleteFileW((path + L"\\setup.exe").c_str());
    // Deleted through the handle checked above, and only when empty by now.
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(folder.get(), FileDispositionInfo, &dispose, sizeof dispose);
}

void sweep_leftover_resource_folders()
{
    std::wstring root;
    try {
        root = program_data();
    } catch (const RunError&) {
        return;  // nothing to sweep where there is no ProgramData
    }
    WIN32_FIND_DATAW found;
    const win32::UniqueFind find(FindFirstFileExW((root + L"\\" + std::wstring(folder_prefix) + L"*").c_str(),
                                                  FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
    if (!find)
        return;
    do {
        if (is_resource_folder_name(found.cFileName))
            sweep_folder(root + L"\\" + found.cFileName);
    } while (FindNextFileW(find.get(), &found));
}

}  // namespace

const std::string& ResourceFolder::path()
{
    if (folder_.empty()) {
        // Here rather than at start-up, which stays as fast as it can be.
        sweep_leftover_resource_folders();
        const std::wstring folder = program_data() + L"\\" + unique_name();
        create_private_folder(folder);
        folder_ = folder;
        folder_utf8_ = win32::narrow(folder_);
        held_ = hold_folder(folder_, FILE_SHARE_READ | FILE_SHARE_WRITE);
    }
    // An installer still running from the last run keeps the file busy; it is then whole
    // and is left as it is.
    write_embedded_installer(folder_ + L"\\setup.exe");
    return folder_utf8_;
}

void ResourceFolder::remove()
{
    if (folder_.empty())
        return;
    held_.reset();
    const std::wstring installer = folder_ + L"\\setup.exe";
    if (!DeleteFileW(installer.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        MoveFileExW(installer.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (!RemoveDirectoryW(folder_.c_str()))
        MoveFileExW(folder_.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    folder_.clear();
    folder_utf8_.clear();
}

}  // namespace vexmoor::app
