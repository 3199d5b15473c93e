// Single files and folders: tests, making an entry new, removing one. Every path goes to
// Windows exactly as named (see exact_path) in the native view (see system_views.h); messages
// name it as the run gave it.
#include "platform/win32/files.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/paths.h"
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

// The entry name of the folder open on folder, opened relative to that handle as itself, when
// it is a plain folder (want_folder) or a plain file: the folder's own listing must show it so
// and the handle must agree, by kind and, where the file system gives ids, by id. Both are
// asked because Wine's handle on a link shows what the link leads to, where its listing shows
// the link; Windows shows the link either way. Null with the last error ERROR_FILE_NOT_FOUND
// when there is no such entry of that kind; null with the open's error when it cannot be opened.
UniqueHandle open_plain_entry(HANDLE folder, const std::string& folder_path, std::wstring_view name,
                              bool want_folder, DWORD access, Intent intent = Intent::plain)
{
    const auto not_there = [] {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return UniqueHandle();
    };
    const auto entries = list_open_folder(folder, folder_path);
    const auto listed = std::find_if(entries.begin(), entries.end(), [&](const Listed& entry) {
        return CompareStringOrdinal(entry.name.data(), static_cast<int>(entry.name.size()), name.data(),
                                    static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    });
    if (listed == entries.end() || is_reparse_point(listed->attributes) || is_directory(listed->attributes) != want_folder)
        return not_there();
    UniqueHandle entry = open_in_folder(folder, listed->name, access, share_all, intent);
    if (!entry)
        return entry;
    const auto facts = facts_of(entry.get());
    if (!facts || is_reparse_point(facts->attributes) || is_directory(facts->attributes) != want_folder ||
        !may_be_same_entry(listed->id, facts->id))
        return not_there();
    return entry;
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

bool remove_plain_file(const std::string& path)
{
    // \\?\C:\a\b\name: the root as the first folder, then one component at a time.
    const std::wstring exact = exact_path(path);
    if (!exact.starts_with(L"\\\\?\\") || exact.size() < 8 || exact[5] != L':')
        return false;
    std::vector<std::wstring> parts;
    for (std::size_t at = 7; at < exact.size();) {
        const std::size_t end = std::min(exact.find(L'\\', at), exact.size());
        parts.emplace_back(exact.substr(at, end - at));
        at = end + 1;
    }
    if (parts.empty())
        return false;
    constexpr DWORD to_go_through = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    std::string folder_path = narrow(exact.substr(4, 3));
    UniqueHandle folder = open_exact(exact.substr(0, 7), to_go_through, FILE_FLAG_BACKUP_SEMANTICS);
    try {
        for (std::size_t i = 0; folder && i + 1 < parts.size(); ++i) {
            folder = open_plain_entry(folder.get(), folder_path, parts[i], true, to_go_through);
            folder_path = join_path(folder_path, narrow(parts[i]));
        }
    } catch (const RunError&) {
        return false;  // a folder on the way that cannot be listed: as if it were not there
    }
    if (!folder)
        return false;
    constexpr DWORD to_delete = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    UniqueHandle file = open_plain_entry(folder.get(), folder_path, parts.back(), false, to_delete);
    DWORD error = file ? ERROR_SUCCESS : GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
        // A file that only the restore privilege could make (the old Edge's, in a folder whose
        // rules refuse administrators) goes only through a handle opened for backup, with it on.
        std::optional<EnabledPrivilege> restore;
        try {
            restore.emplace(SE_RESTORE_NAME);
        } catch (const RunError&) {
        }
        if (restore) {
            file = open_plain_entry(folder.get(), folder_path, parts.back(), false, to_delete, Intent::backup);
            error = file ? ERROR_SUCCESS : GetLastError();
        }
    }
    if (!file) {
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return false;
        throw_removal_error(path, error);
    }
    delete_through(path, file.get());
    return true;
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
            const EnabledPrivilege restore(SE_RESTORE_NAME);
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
