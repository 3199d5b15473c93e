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
void remove_tree(const std::string& path);
// Administrators become the owner of path and everything below it; links are not followed.
void take_ownership_tree(const std::string& path);

}  // namespace vexmoor::win32
