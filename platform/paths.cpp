#include "platform/paths.h"

namespace vexmoor {

std::string join_path(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    path += name;
    return path;
}

bool is_below(std::string_view path, std::string_view folder)
{
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '\\';
}

}  // namespace vexmoor
