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
    const std::string prefix = join_path(folder, "");
    if (path.size() <= prefix.size() || !same_ignoring_ascii_case(path.substr(0, prefix.size()), prefix))
        return false;
    if (path.find('/') != std::string_view::npos)
        return false;
    std::string_view rest = path.substr(prefix.size());
    while (true) {
        const auto end = rest.find('\\');
        const auto step = rest.substr(0, end);
        if (step.empty() || step == "." || step == "..")
            return false;
        if (end == std::string_view::npos)
            return true;
        rest = rest.substr(end + 1);
    }
}

}  // namespace vexmoor
