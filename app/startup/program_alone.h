// Whether a command line names the program and nothing more, read as Windows reads the
// program's name at its start: in quotes up to the next quote (or the end), else up to the
// first space or tab. No Windows here, so it is tested on its own.
#pragma once

#include <string_view>

namespace vexmoor {

constexpr bool holds_only_the_program(std::wstring_view line)
{
    constexpr std::wstring_view blanks = L" \t";
    std::size_t end = 0;
    if (!line.empty() && line.front() == L'"') {
        end = line.find(L'"', 1);
        if (end == std::wstring_view::npos)
            return true;
        ++end;
    } else {
        end = line.find_first_of(blanks);
        if (end == std::wstring_view::npos)
            return true;
    }
    return line.find_first_not_of(blanks, end) == std::wstring_view::npos;
}

}  // namespace vexmoor
