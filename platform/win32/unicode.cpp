// WTF-8 <-> UTF-16 conversion and error messages; nothing else.
#include "platform/win32/unicode.h"

#include <iterator>

#include "platform/run_error.h"

namespace vexmoor::win32 {
namespace {

// Converts between the program's WTF-8 strings and the UTF-16 that Windows calls take, and builds
// readable text for messages. decode_one checks and reads one character at a time for both widen
// and shown, which differ in whether surrogates count; append_utf8 is the writing side, used by
// narrow. widen_terminated adds a NUL check on top of widen, while error_text and decode_ansi get
// UTF-16 from Windows and finish through narrow. Nothing is kept between calls.
bool is_lead_surrogate(char32_t code)
{
    return code >= 0xD800 && code <= 0xDBFF;
}

bool is_trail_surrogate(char32_t code)
{
    return code >= 0xDC00 && code <= 0xDFFF;
}

// Bytes of the one character that text starts with, and the character; 0 bytes when text does
// not start with one. Surrogates (ED A0..BF xx) count only where allowed: WTF-8 has them,
// UTF-8 does not.
std::size_t decode_one(std::string_view text, bool allow_surrogates, char32_t& code)
{
    // text must not be empty: both callers ask only while bytes remain.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // 80 to BF only continue a character, C0 and C1 could only start overlong forms, and F5
    // upwards would pass 10FFFF, so none of them is accepted as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // E0 80 AF decodes to 2F, below the 800 where three-byte forms begin, and F4 90 80 80 to
    // 110000: both are refused here, after their bytes looked well formed.
    if (code < least || code > 0x10FFFF)
        return 0;
    if (!allow_surrogates && (is_lead_surrogate(code) || is_trail_surrogate(code)))
        return 0;
    return length;
}

void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // A lone surrogate takes this branch like any other code below 10000, which is what gives
        // it its WTF-8 form: D800 becomes ED A0 80.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::wstring widen(std::string_view wtf8)
{
    std::wstring wide;
    wide.reserve(wtf8.size());
    bool after_lead_surrogate = false;
    for (std::size_t at = 0; at < wtf8.size();) {
        char32_t code = 0;
        const std::size_t length = decode_one(wtf8.substr(at), true, code);
        // A pair has one form, the four-byte one: a second would give one Windows name two names here.
        if (length == 0 || (after_lead_surrogate && is_trail_surrogate(code)))
            throw_run_error({"cannot hand Windows text that is not UTF-8: ", shown(wtf8)});
        after_lead_surrogate = is_lead_surrogate(code);
        if (code >= 0x10000) {
            code -= 0x10000;
            wide += static_cast<wchar_t>(0xD800 + (code >> 10));
            wide += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(code);
        }
        at += length;
    }
    return wide;
}

std::string narrow(std::wstring_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = static_cast<char16_t>(utf16[i]);
        // The bounds test must come before the look at the next unit: a lead surrogate at the very
        // end has no partner and is written alone.
        if (is_lead_surrogate(code) && i + 1 < utf16.size() && is_trail_surrogate(static_cast<char16_t>(utf16[i + 1]))) {
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char16_t>(utf16[i + 1]) - 0xDC00);
            ++i;
        }
        append_utf8(out, code);
    }
    return out;
}

std::wstring widen_terminated(std::string_view wtf8)
{
    std::wstring wide = widen(wtf8);
    if (wide.find(L'\0') != std::wstring::npos)
        throw_run_error({"cannot hand Windows a name that holds a NUL, which it would read as the end: ", shown(wtf8)});
    return wide;
}

std::string shown(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        // Surrogates are not allowed here, so a message stays valid UTF-8. Only one byte is
        // escaped per failure and reading resumes at the next: ED A0 80 comes out as \xED\xA0\x80.
        const std::size_t length = decode_one(text.substr(at), false, code);
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(text[at]);
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
            ++at;
        } else if (code == 0) {
            out += "\\0";
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string error_text(DWORD code)
{
    wchar_t buffer[512];
    // Without IGNORE_INSERTS a message with placeholders such as %1 would want arguments that are
    // not given. On failure the length is 0, the view is empty and only the number is returned.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                        0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    std::wstring_view message(buffer, length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.remove_suffix(1);
    const std::string number = "error " + std::to_string(code);
    return message.empty() ? number : narrow(message) + " (" + number + ")";
}

void throw_error(std::initializer_list<std::string_view> what, DWORD code)
{
    const std::string reason = error_text(code);
    std::string message;
    for (const std::string_view part : what)
        message += part;
    throw_run_error({message, ": ", reason});
}

std::optional<std::string> decode_ansi(std::string_view bytes)
{
    // MultiByteToWideChar fails on a size of 0, which would make empty input look like invalid
    // bytes.
    if (bytes.empty())
        return std::string();
    const int size = static_cast<int>(bytes.size());
    // The first call only measures. The size is explicit, so no terminator is counted and a NUL
    // among the bytes is converted like the rest.
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length == 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
    return narrow(wide);
}

}  // namespace vexmoor::win32
