// Joining an argument vector into one Windows command line, so that the child's
// CommandLineToArgvW (or the C runtime) gets every argument back unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexmoor {

std::string quote_argument(std::string_view argument);
std::string join_command_line(const std::vector<std::string>& argv);

// The command line that runs line through the interpreter cmd.exe at interpreter's path:
// AutoRun commands off (/d), and line wrapped in one more pair of quotes, which /c drops.
std::string interpreter_command_line(std::string_view interpreter, std::string_view line);

}  // namespace vexmoor
