#include "app/program_data/resource_folder.h"

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "app/program_data/leftover_sweep.h"
#include "app/program_data/private_folders.h"
#include "platform/run_error.h"
#include "platform/win32/entries.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "resources/resource_ids.h"

namespace vexmoor::app {
namespace {

[[noreturn]] void fail(const std::string& what, DWORD code)
{
    throw RunError(what + ": " + win32::error_text(code));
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

}  // namespace

const std::string& ResourceFolder::path()
{
    if (folder_.empty()) {
        const std::wstring root_path = program_data();
        const auto root = open_folder(root_path);
        // Here rather than at start-up, which stays as fast as it can be.
        sweep_leftover_resource_folders(root.get(), root_path);
        const std::wstring name = L"Vexmoor-" + new_guid();
        const std::wstring folder = win32::child_path(root_path, name);
        held_ = create_private_folder(root.get(), name);
        if (!held_)
            fail("Could not create the folder " + win32::narrow(folder), GetLastError());
        folder_ = folder;
        folder_utf8_ = win32::narrow(folder_);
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
