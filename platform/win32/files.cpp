// Single files and folders: tests, making an entry new, removing one. Every path goes to
// Windows exactly as named (see exact_path) in the native view (see system_views.h); messages
// name it as the run gave it.
#include "platform/win32/files.h"

#include <windows.h>

#include "platform/run_error.h"
#include "platform/win32/account.h"
#include "platform/win32/entries.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

[[noreturn]] void throw_removal_error(const std::string& path, DWORD error)
{
    throw RunError("cannot remove " + path + ": " + error_text(error));
}

}  // namespace

bool exists(const std::string& path)
{
    try {
        return attributes_of(exact_path(path)) != no_attributes;
    } catch (const RunError&) {
        return false;
    }
}

bool is_file(const std::string& path)
{
    try {
        const DWORD attributes = attributes_of(exact_path(path));
        return attributes != no_attributes && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    } catch (const RunError&) {
        return false;
    }
}

void remove_file(const std::string& path)
{
    if (!DeleteFileW(exact_path(path).c_str()))
        throw_removal_error(path, GetLastError());
}

void create_empty_file(const std::string& path)
{
    const std::wstring exact = exact_path(path);
    const auto create = [&](DWORD flags) {
        return own_file(
            CreateFileW(exact.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
    };
    UniqueHandle file = create(0);
    if (!file && GetLastError() == ERROR_ACCESS_DENIED) {
        // A folder that only Windows's installer may write to (the system apps' own) still takes
        // a new file from an administrator through the restore privilege.
        try {
            enable_privilege(SE_RESTORE_NAME);
            file = create(FILE_FLAG_BACKUP_SEMANTICS);
        } catch (const RunError&) {
            SetLastError(ERROR_ACCESS_DENIED);
        }
    }
    if (!file)
        throw RunError("cannot create " + path + ": " + error_text(GetLastError()));
}

void create_folder(const std::string& path)
{
    if (!CreateDirectoryW(exact_path(path).c_str(), nullptr))
        throw RunError("cannot create folder " + path + ": " + error_text(GetLastError()));
}

void remove_empty_folder(const std::string& path)
{
    if (!RemoveDirectoryW(exact_path(path).c_str()))
        throw_removal_error(path, GetLastError());
}

}  // namespace vexmoor::win32
