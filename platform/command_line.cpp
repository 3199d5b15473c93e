/*
 * Builds command lines by quoting each argument where it needs it and joining the results with
 * spaces; the interpreter's line uses the same quoting for its path only.
 */
#include "platform/command_line.h"

namespace vexmoor {

std::string quote_argument(std::string_view argument)
{
    // An empty argument must become a pair of quotes, or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(argument);
    // Backslashes are literal unless they precede a quote: only then (and before the closing
    // quote we add) are they doubled.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // For a\"b the one backslash becomes three: two stand for it, the third escapes the
            // quote.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string join_command_line(const std::vector<std::string>& argv)
{
    std::string line;
    for (const auto& argument : argv) {
        // Works as a test for the first argument because quote_argument never returns empty text.
        if (!line.empty())
            line += ' ';
        line += quote_argument(argument);
    }
    return line;
}

std::string interpreter_command_line(std::string_view interpreter, std::string_view line)
{
    return quote_argument(interpreter) + " /d /c \"" + std::string(line) + "\"";
}

}  // namespace vexmoor
