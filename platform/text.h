// Text helpers over UTF-8 std::string.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexmoor {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// A name as the log shows it: a name from a place that users write must not forge a line (a CR
// or LF), make the log invalid UTF-8 (a lone surrogate, held as WTF-8) or reorder or hide part
// of its own line (a bidirectional override, a zero-width character). Control characters
// (U+0000 to U+001F, U+007F to U+009F), the line and paragraph separators (U+2028, U+2029),
// format characters (Unicode's Cf) and lone surrogates become <U+XXXX>, bytes that are no
// character at all <0xNN>; every other character stays as it is.
std::string with_visible_escapes(std::string_view name);

// White space removed at both ends (ASCII space, tab, CR, LF, vertical tab, form feed).
std::string trim(std::string_view text);

// Pieces between CR LF pairs, empty ones included; a lone CR or LF is kept in its piece.
std::vector<std::string> split_crlf(std::string_view text);

// A..Z as a..z, every other byte as it is: how names that Windows compares without regard to
// case are matched against an ASCII pattern.
std::string ascii_lower(std::string text);

// Whether a and b are the same but for the case of A..Z: a registry key's or a folder's name
// as Windows compares it, for names of ASCII letters.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b);

// Lines at each line break: CR LF, a lone CR or a lone LF.
std::vector<std::string> split_lines(std::string_view text);

}  // namespace vexmoor
