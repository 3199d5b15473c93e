#include "platform/native_views.h"

#include <algorithm>

namespace vexmoor {
namespace {

char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view without_trailing_backslash(std::string_view folder)
{
    while (!folder.empty() && folder.back() == '\\')
        folder.remove_suffix(1);
    return folder;
}

// Windows compares these names without regard to case; the system folder's path is ASCII on
// every installation, so folding ASCII letters is enough.
bool inside(std::string_view path, std::string_view folder)
{
    if (folder.empty() || path.size() < folder.size())
        return false;
    if (!std::equal(folder.begin(), folder.end(), path.begin(), [](char a, char b) { return fold(a) == fold(b); }))
        return false;
    return path.size() == folder.size() || path[folder.size()] == '\\';
}

}  // namespace

std::string native_path(const SystemViews& views, std::string_view path)
{
    const std::string_view folder = without_trailing_backslash(views.system_folder);
    if (views.native_alias.empty() || !inside(path, folder))
        return std::string(path);
    return views.native_alias + std::string(path.substr(folder.size()));
}

}  // namespace vexmoor
