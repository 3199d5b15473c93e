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
    throw_error({"cannot remove ", path}, error);
}

// The entry of the listing named name, in any letter case, as Windows matches names.
const Listed* listed_entry(const std::vector<Listed>& entries, std::wstring_view name)
{
    const auto listed = std::find_if(entries.begin(), entries.end(), [&](const Listed& entry) {
        return CompareStringOrdinal(entry.name.data(), static_cast<int>(entry.name.size()), name.data(),
                                    static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    });
    return listed == entries.end() ? nullptr : &*listed;
}

// The handle is on the plain entry that was listed: by kind and, where the file system gives ids,
// by id. Both are asked because Wine's handle on a link shows what the link leads to, where its
// listing shows the link; Windows shows the link either way.
bool is_listed_plain_entry(const std::optional<Facts>& facts, const Listed& listed, bool want_folder)
{
    return facts && !is_reparse_point(facts->attributes) && is_directory(facts->attributes) == want_folder &&
           may_be_same_entry(listed.id, facts->id);
}

// The entry name of the folder open on folder, opened relative to that handle as itself, when
// it is a plain folder (want_folder) or a plain file: the folder's own listing must show it so
// and the handle must agree. Null with the last error ERROR_FILE_NOT_FOUND when there is no such
// entry of that kind; null with the open's error when it cannot be opened.
UniqueHandle open_plain_entry(HANDLE folder, const std::string& folder_path, std::wstring_view name,
                              bool want_folder, DWORD access, Intent intent = Intent::plain)
{
    const auto not_there = [] {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return UniqueHandle();
    };
    const auto entries = list_open_folder(folder, folder_path);
    const Listed* listed = listed_entry(entries, name);
    if (!listed || is_reparse_point(listed->attributes) || is_directory(listed->attributes) != want_folder)
        return not_there();
    UniqueHandle entry = open_in_folder(folder, listed->name, access, share_all, intent);
    if (!entry)
        return entry;
    if (!is_listed_plain_entry(facts_of(entry.get()), *listed, want_folder))
        return not_there();
    return entry;
}

// The folder that holds the file at path, from the drive's root down through plain folders only,
// each opened relative to the one before; null when something on the way is missing, no plain
// folder or cannot be listed. folder_path and file_name get the folder's path and the file's name.
UniqueHandle open_plain_folders_to(const std::string& path, std::string& folder_path, std::wstring& file_name)
{
    // \\?\C:\a\b\name: the root as the first folder, then one component at a time.
    const std::wstring exact = exact_path(path);
    if (!exact.starts_with(L"\\\\?\\") || exact.size() < 8 || exact[5] != L':')
        return {};
    std::vector<std::wstring> parts;
    for (std::size_t at = 7; at < exact.size();) {
        const std::size_t end = std::min(exact.find(L'\\', at), exact.size());
        parts.emplace_back(exact.substr(at, end - at));
        at = end + 1;
    }
    if (parts.empty())
        return {};
    constexpr DWORD to_go_through = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    folder_path = narrow(exact.substr(4, 3));
    UniqueHandle folder = open_exact(exact.substr(0, 7), to_go_through, FILE_FLAG_BACKUP_SEMANTICS);
    try {
        for (std::size_t i = 0; folder && i + 1 < parts.size(); ++i) {
            folder = open_plain_entry(folder.get(), folder_path, parts[i], true, to_go_through);
            folder_path = join_path(folder_path, narrow(parts[i]));
        }
    } catch (const RunError&) {
        return {};  // a folder on the way that cannot be listed: as if it were not there
    }
    file_name = parts.back();
    return folder;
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
        return attributes != no_attributes && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    } catch (const RunError&) {
        return false;
    }
}

// As DeleteFileW, a link as itself, but through an open that waits on no oplock.
void remove_file(const std::string& path)
{
    const UniqueHandle file =
        open_exact(exact_path(path), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!file)
        throw_removal_error(path, GetLastError());
    delete_through(path, file.get());
}

bool remove_plain_file(const std::string& path)
{
    std::string folder_path;
    std::wstring name;
    const UniqueHandle folder = open_plain_folders_to(path, folder_path, name);
    if (!folder)
        return false;
    constexpr DWORD to_delete = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    UniqueHandle file = open_plain_entry(folder.get(), folder_path, name, false, to_delete);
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
            file = open_plain_entry(folder.get(), folder_path, name, false, to_delete, Intent::backup);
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

Removal remove_users_file(const std::string& path)
{
    std::string folder_path;
    std::wstring name;
    const UniqueHandle folder = open_plain_folders_to(path, folder_path, name);
    if (!folder)
        return Removal::passed_by;
    try {
        const auto entries = list_open_folder(folder.get(), folder_path);
        const Listed* listed = listed_entry(entries, name);
        if (!listed)
            return Removal::passed_by;
        return remove_listed_file(folder.get(), *listed);
    } catch (const RunError&) {
        return Removal::passed_by;  // the folder cannot be listed: as if the file were not there
    }
}

Removal remove_listed_file(HANDLE folder, const Listed& listed)
{
    if (is_reparse_point(listed.attributes) || is_directory(listed.attributes))
        return Removal::passed_by;
    constexpr DWORD access = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    UniqueHandle file = open_in_folder(folder, listed.name, access | FILE_WRITE_ATTRIBUTES);
    if (!file && GetLastError() == ERROR_ACCESS_DENIED)
        file = open_in_folder(folder, listed.name, access);  // then only a file that is not read-only goes
    if (!file) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Removal::passed_by
                                                                              : Removal::not_removed;
    }
    const auto facts = facts_of(file.get());
    if (!is_listed_plain_entry(facts, listed, false))
        return Removal::passed_by;
    clear_read_only(file.get(), facts->attributes);
    try {
        delete_through(narrow(listed.name), file.get());
    } catch (const RunError&) {
        return Removal::not_removed;
    }
    return Removal::removed;
}

bool is_plain_file(const std::string& path)
{
    std::string folder_path;
    std::wstring name;
    try {
        const UniqueHandle folder = open_plain_folders_to(path, folder_path, name);
        if (!folder)
            return false;
        if (open_plain_entry(folder.get(), folder_path, name, false, FILE_READ_ATTRIBUTES | SYNCHRONIZE))
            return true;
    } catch (const RunError&) {
        return false;  // its folder cannot be listed: as if it were not there
    }
    // Listed as a plain file but not to be opened even to read its attributes: it is there.
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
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
        throw_error({"cannot create ", path}, GetLastError());
}

void create_folder(const std::string& path)
{
    if (!CreateDirectoryW(exact_path(path).c_str(), nullptr))
        throw_error({"cannot create folder ", path}, GetLastError());
}

void remove_empty_folder(const std::string& path)
{
    if (!RemoveDirectoryW(exact_path(path).c_str()))
        throw_removal_error(path, GetLastError());
}

}  // namespace vexmoor::win32
