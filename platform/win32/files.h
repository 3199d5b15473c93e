// File-system operations of the System seam.
#pragma once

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
// Both go through the tree the same way: a folder is entered only through a handle on it as
// itself, checked to be the plain folder its listing named, and listed through that handle;
// links are acted on as links, never followed. What fails stays, the rest is done, and the
// first failure is thrown at the end.
void remove_tree(const std::string& path);
// Administrators become the owner of path and everything below it.
void take_ownership_tree(const std::string& path);

}  // namespace vexmoor::win32
