#include "platform/paths.h"

#include "platform/text.h"

namespace vexmoor {

std::string join_path(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    path += name;
    return path;
}

bool lies_below(std::string_view path, std::string_view folder)
{
    const std::size_t length = folder.size();
    if (path.size() <= length + 1 || path[length] != '\\' || !same_ignoring_ascii_case(path.substr(0, length), folder))
        return false;
    if (path.find('/') != std::string_view::npos)
        return false;
    std::string_view rest = path.substr(length + 1);
    while (true) {
        const auto end = rest.find('\\');
        const auto step = rest.substr(0, end);
        // "." and ".." among them.
        if (step.empty() || step.back() == '.' || step.back() == ' ')
            return false;
        if (end == std::string_view::npos)
            return true;
        rest = rest.substr(end + 1);
    }
}

}  // namespace vexmoor
