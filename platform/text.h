// Text helpers over UTF-8 std::string.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexmoor {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// White space removed at both ends (ASCII space, tab, CR, LF, vertical tab, form feed).
std::string trim(std::string_view text);

// Pieces between CR LF pairs, empty ones included; a lone CR or LF is kept in its piece.
std::vector<std::string> split_crlf(std::string_view text);

// A..Z as a..z, every other byte as it is: how names that Windows compares without regard to
// case are matched against an ASCII pattern.
std::string ascii_lower(std::string text);

// Lines at each line break: CR LF, a lone CR or a lone LF.
std::vector<std::string> split_lines(std::string_view text);

}  // namespace vexmoor
