// One entry on disk as Windows must be asked for it: its exact path, a handle on the entry
// itself (never on what a link leads to), what that handle says, entries opened, made and
// renamed relative to a checked folder's handle, and deleting through a handle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/handles.h"

namespace vexmoor::win32 {

inline constexpr DWORD no_attributes = INVALID_FILE_ATTRIBUTES;
inline constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The entry itself: a link is opened as the link, never as what it leads to.
inline constexpr DWORD as_itself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

inline bool is_directory(DWORD attributes)
{
    return attributes != no_attributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool is_reparse_point(DWORD attributes)
{
    return attributes & FILE_ATTRIBUTE_REPARSE_POINT;
}

// A folder that is no link: the only kind a tree walk that acts goes into.
inline bool is_plain_folder(DWORD attributes)
{
    return is_directory(attributes) && !is_reparse_point(attributes);
}

// path as Windows must get it to reach the entry named and no other. A drive path goes with
// \\?\ before it: Win32 would otherwise trim a trailing dot or space from every name, so that
// "x." leads into a link "x" beside it, and it would stop at MAX_PATH. \\?\ also turns off the
// rest of Win32's tidying, which is done here first, as Win32 does it: / is \, and empty, "."
// and ".." parts go. Other paths go as they are. Throws RunError for a path that no entry can
// have: text that is not WTF-8, or a NUL, where Windows would read the end of the path.
std::wstring exact_path(const std::string& path);

std::wstring child_path(const std::wstring& folder, std::wstring_view name);

// What Win32 says of the path; no_attributes when it cannot say.
DWORD attributes_of(const std::wstring& exact);

// Opens as CreateFileW(OPEN_EXISTING, sharing all) would, but never waits on another program's
// oplock: an entry whose open would have waited counts as held (null, ERROR_SHARING_VIOLATION).
// The same holds for every other open here.
UniqueHandle open_exact(const std::wstring& exact, DWORD access, DWORD flags);

// What a handle says of the entry it is open on.
struct Facts {
    DWORD attributes = 0;
    std::uint64_t id = 0;
};

std::optional<Facts> facts_of(HANDLE entry);

// 0 and all ones are how file systems without 64-bit ids (FAT, some ReFS entries) say they
// have none.
inline bool is_known_id(std::uint64_t id)
{
    return id != 0 && id != ~std::uint64_t{0};
}

// False when the ids a folder's listing and a handle gave both are known and differ: the entry
// was swapped after its folder was listed.
inline bool may_be_same_entry(std::uint64_t listed_id, std::uint64_t handle_id)
{
    return !is_known_id(listed_id) || !is_known_id(handle_id) || listed_id == handle_id;
}

// The entry's owner as SID text ("S-1-5-32-544"), read through the handle, which needs
// READ_CONTROL; nothing when it cannot be read.
std::optional<std::string> owner_of(HANDLE entry);

// Junctions and volume mount points share one reparse tag; only the target tells them apart.
// Anything we cannot read counts as a mount point, which is never entered.
bool is_junction(HANDLE link);

// Whether an open asks for what the backup and restore privileges grant, past the entry's
// rules (FILE_OPEN_FOR_BACKUP_INTENT). Only an open that needs it does, while one of them is on
// (see EnabledPrivilege): any other stays within the rules.
enum class Intent { plain, backup };

// The entry name (one component, no separator) in the folder open on folder, opened as itself
// relative to that handle: whatever happens to the folder's path meanwhile, it is this folder's
// entry. Null, with the thread's last error set, when it cannot be opened.
UniqueHandle open_in_folder(HANDLE folder, std::wstring_view name, DWORD access, DWORD share = share_all,
                            Intent intent = Intent::plain);

// As del /f and rd /s /q do: through the entry's own handle, which needs FILE_WRITE_ATTRIBUTES
// and FILE_READ_ATTRIBUTES, so on a link it is the link's attribute. A file with more than one
// name keeps it: the other names would lose it too. A refusal shows when the entry cannot be
// removed.
void clear_read_only(HANDLE entry, DWORD attributes);

enum class NewEntry { file, folder };

// A new entry name in the folder open on folder, made and opened in one step relative to that
// handle: nothing that stood there is ever opened (an entry of that name, a link included, fails
// the call), and no one can swap or remove it before the handle exists. descriptor: its
// security, or null for what the folder passes on. Null, with the thread's last error set, on
// failure.
UniqueHandle create_in_folder(HANDLE folder, std::wstring_view name, NewEntry kind, DWORD access, DWORD share,
                              PSECURITY_DESCRIPTOR descriptor = nullptr);

// Renames the entry open on entry to new_name (one component) in the folder open on folder,
// never over an entry of that name: the entry checked through that handle is the one that
// moves, wherever its path leads meanwhile. The handle needs DELETE. On Windows a link opened as
// itself moves as the link; Wine moves what it leads to. Throws RunError
// "cannot rename <path> to <new_name>: ...".
void rename_in_folder(const std::string& path, HANDLE entry, HANDLE folder, std::wstring_view new_name);

// The entry goes when its handle closes; the handle needs DELETE. Throws RunError
// "cannot remove <path>: ...".
void delete_through(const std::string& path, HANDLE entry);

}  // namespace vexmoor::win32
