// Windows paths as UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace vexmoor {

// folder and name joined by one backslash (none added when folder already ends in one).
std::string join_path(std::string_view folder, std::string_view name);

// Whether path lies inside folder, at any depth: folder's path, then a backslash. Both as
// one walk spelled them, so letter case counts.
inline bool is_below(std::string_view path, std::string_view folder)
{
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '\\';
}

// Whether path names something below folder (named without a final backslash), letter case
// aside, through plain steps only: an empty step, "." or "..", or a forward slash anywhere could
// lead anywhere, and a step that ends in a dot or a blank, which Windows drops when it opens a
// name ("msedge.exe." is msedge.exe), names another than the one written.
bool lies_below(std::string_view path, std::string_view folder);

}  // namespace vexmoor
