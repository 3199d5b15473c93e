#include "app/resource_folder.h"

#include <windows.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>

#include <memory>

#include "platform/run_error.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "resources/resource_ids.h"

namespace vexmoor::app {
namespace {

// Full control for Administrators and SYSTEM, inherited by what goes inside; "P" keeps
// ProgramData's own grants (users may create and own things there) from flowing in.
constexpr const wchar_t* administrators_only = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

[[noreturn]] void fail(const std::string& what, DWORD code)
{
    throw RunError(what + ": " + win32::error_text(code));
}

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

// A name nobody can have made ready for us in advance.
std::wstring unique_name()
{
    GUID guid;
    const HRESULT result = CoCreateGuid(&guid);
    if (FAILED(result))
        fail("No unique name for the resource folder", static_cast<DWORD>(result));
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    std::wstring name = L"Vexmoor-";
    name.append(text + 1, 36);  // without the braces
    return name;
}

void create_private_folder(const std::wstring& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(administrators_only, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        fail("Could not build the resource folder's permissions", GetLastError());
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // Fails on anything already there, a planted folder or link included.
    if (!CreateDirectoryW(path.c_str(), &attributes))
        fail("Could not create the folder " + win32::narrow(path), GetLastError());
}

void write_embedded_installer(const std::wstring& target)
{
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VEXMOOR_SETUP_EXE), RT_RCDATA);
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        fail("The Edge installer is missing from the program", GetLastError());
    const DWORD size = SizeofResource(nullptr, found);

    const auto file = win32::own_file(
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        fail("Could not create " + win32::narrow(target), GetLastError());
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes, size, &written, nullptr) || written != size)
        fail("Could not write " + win32::narrow(target), GetLastError());
}

}  // namespace

const std::string& ResourceFolder::path()
{
    if (folder_.empty()) {
        const std::wstring folder = program_data() + L"\\" + unique_name();
        create_private_folder(folder);
        folder_ = folder;
        folder_utf8_ = win32::narrow(folder_);
    }
    // Written once: later runs reuse it, and an installer still running from it keeps it busy.
    if (!installer_written_) {
        write_embedded_installer(folder_ + L"\\setup.exe");
        installer_written_ = true;
    }
    return folder_utf8_;
}

ResourceFolder::~ResourceFolder()
{
    if (folder_.empty())
        return;
    const std::wstring installer = folder_ + L"\\setup.exe";
    if (!DeleteFileW(installer.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        MoveFileExW(installer.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (!RemoveDirectoryW(folder_.c_str()))
        MoveFileExW(folder_.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace vexmoor::app
