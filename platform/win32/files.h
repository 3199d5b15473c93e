// File-system operations of the System seam.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace vexmoor::win32 {

bool exists(const std::string& path);
bool is_file(const std::string& path);
std::vector<FolderEntry> list_folder(const std::string& path);
std::optional<FolderId> folder_id(const std::string& path);
void remove_file(const std::string& path);
bool remove_plain_file(const std::string& path);
Removal remove_users_file(const std::string& path);
bool is_plain_file(const std::string& path);
// Both make the entry new or fail: what stands at path already is never opened. A create that
// the folder's rules refuse is tried again with the restore privilege, where the token has it.
void create_empty_file(const std::string& path);
void create_folder(const std::string& path);
void remove_empty_folder(const std::string& path);
// Both go through the tree the same way: a folder is entered only through a handle on it as
// itself, checked to be the plain folder its listing named, and listed through that handle;
// links are acted on as links, never followed. What fails stays, the rest is done, and the
// first failure is thrown at the end.
void remove_tree(const std::string& path);
// As remove_tree, but every entry that fails is told, not thrown, and the space freed counted.
TreeRemoval remove_tree_counted(const std::string& path);
// System::freeable_size: the trees gone through as remove_tree does, nothing changed.
std::uint64_t freeable_size(const std::vector<std::string>& folders);
// Administrators become the owner of path and everything below it.
void take_ownership_tree(const std::string& path);

// One entry as its folder's listing gave it.
struct Listed {
    std::wstring name;
    DWORD attributes = 0;
    DWORD reparse_tag = 0;
    std::uint64_t id = 0;  // 0 where the file system gives none
};

// Every entry of the folder open on folder but "." and "..", read in full before anything is
// done to them: what is listed is the folder the handle was checked to be. The first query
// restarts the scan, so the listing is whole whatever the handle was used for before. File
// systems without file ids in listings get the plainer query. Throws RunError naming path.
std::vector<Listed> list_open_folder(HANDLE folder, const std::string& path);

// The plain file that the listing of the folder open on folder gave as listed, opened as itself
// relative to that handle and checked to be that file; read-only is cleared through its handle,
// then it is deleted through it. passed_by when it is gone or no longer that plain file;
// not_removed when it cannot be opened for that or will not go (another program holds it, its
// rules refuse).
Removal remove_listed_file(HANDLE folder, const Listed& listed);

}  // namespace vexmoor::win32
