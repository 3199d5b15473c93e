#include "platform/text.h"

#include "platform/run_error.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace vexmoor {

namespace {

struct Decoded {
    char32_t code;
    std::size_t length;
};

// The character that starts at bytes[at]; nothing for bytes that start none (a stray or cut
// form, an overlong one, past U+10FFFF). A surrogate decodes like any code point: WTF-8 holds
// a lone one so, and the callers decide what it is to them.
std::optional<Decoded> decode_at(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length;
    char32_t code;
    if (lead < 0x80)
        return Decoded{lead, 1};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + length > bytes.size())
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF)
        return std::nullopt;
    return Decoded{code, length};
}

bool is_surrogate(char32_t code)
{
    return code >= 0xD800 && code <= 0xDFFF;
}

// Unicode's format characters (category Cf, as of Unicode 15): invisible, yet some reorder the
// text around them (the direction marks, embeddings, overrides and isolates) or hide where a
// name ends. Sorted, so a binary search finds the range.
struct Range {
    char32_t first;
    char32_t last;
};
constexpr Range format_characters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool is_format_character(char32_t code)
{
    const auto after = std::upper_bound(std::begin(format_characters), std::end(format_characters), code,
                                        [](char32_t c, const Range& range) { return c < range.first; });
    return after != std::begin(format_characters) && code <= std::prev(after)->last;
}

// What must not reach the log as itself: what breaks a line (the controls, and the line and
// paragraph separators), what makes it invalid UTF-8 (a lone surrogate), and what disguises it
// unseen (a format character: a right-to-left override turns "MicrosoftEdge<RLO>exe.txt" into
// what reads as another name).
bool must_be_escaped(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           is_surrogate(code) || is_format_character(code);
}

std::string hex(unsigned value, int digits)
{
    constexpr char digit[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digit[value & 0xF];
    return text;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto decoded = decode_at(bytes, i);
        if (!decoded || is_surrogate(decoded->code))
            return false;
        i += decoded->length;
    }
    return true;
}

std::string with_visible_escapes(std::string_view name)
{
    std::string shown;
    shown.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const auto decoded = decode_at(name, i);
        if (!decoded) {
            shown += "<0x" + hex(static_cast<unsigned char>(name[i]), 2) + ">";
            ++i;
            continue;
        }
        const char32_t code = decoded->code;
        if (must_be_escaped(code))
            shown += "<U+" + hex(code, code > 0xFFFFF ? 6 : code > 0xFFFF ? 5 : 4) + ">";
        else
            shown.append(name.substr(i, decoded->length));
        i += decoded->length;
    }
    return shown;
}

std::string trim(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> split_crlf(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (auto at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 2;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    return ascii_lower(std::string(a)) == ascii_lower(std::string(b));
}

std::string ascii_lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

void throw_run_error(std::initializer_list<std::string_view> parts)
{
    std::string message;
    for (const std::string_view part : parts)
        message += part;
    throw RunError(message);
}

}  // namespace vexmoor
