// UTF-16 names <-> the core's WTF-8 text, through the Windows layer's conversions.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "platform/text.h"
#include "platform/win32/unicode.h"

namespace vexmoor::test {
namespace {

using ::testing::HasSubstr;

// Every UTF-16 string, valid or not, has one WTF-8 form and comes back from it unchanged.
TEST(NameConversion, EveryUtf16StringRoundTrips)
{
    struct Case {
        const char* what;
        std::wstring utf16;
        std::string wtf8;
    };
    const Case cases[] = {
        {"empty", L"", ""},
        {"ASCII", L"MicrosoftEdge.exe", "MicrosoftEdge.exe"},
        {"two- and three-byte forms", L"\u00DCbung \u65E5", "\xC3\x9C" "bung \xE6\x97\xA5"},
        {"a pair is one four-byte form", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"last character", L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"lone lead at the end", std::wstring(L"MicrosoftEdge") + wchar_t(0xD800), "MicrosoftEdge\xED\xA0\x80"},
        {"lone lead before a letter", std::wstring(1, wchar_t(0xDBFF)) + L"x", "\xED\xAF\xBFx"},
        {"lone trail", std::wstring(1, wchar_t(0xDC00)), "\xED\xB0\x80"},
        {"trail then lead is no pair", std::wstring{wchar_t(0xDFFF), wchar_t(0xD800)}, "\xED\xBF\xBF\xED\xA0\x80"},
        {"lead, pair, trail", std::wstring{wchar_t(0xD83D), wchar_t(0xD83D), wchar_t(0xDE00), wchar_t(0xDE00)},
         "\xED\xA0\xBD\xF0\x9F\x98\x80\xED\xB8\x80"},
        {"NUL inside", std::wstring(L"Run\0Edge", 8), std::string("Run\0Edge", 8)},
        {"replacement character itself", L"\uFFFD", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(win32::narrow(c.utf16), c.wtf8);
        EXPECT_EQ(win32::widen(c.wtf8), c.utf16);
    }
}

// Bytes that are not WTF-8 name no Windows entry: turning them into something else might name
// another one. The message shows them escaped, so it is itself text that can be shown.
TEST(NameConversion, BytesThatAreNotWtf8AreRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* shown;
    };
    const Case cases[] = {
        {"byte that never starts a character", "Edge\xFF", "Edge\\xFF"},
        {"continuation byte alone", "\x80" "a", "\\x80a"},
        {"cut short", "Edge\xE6\x97", "Edge\\xE6\\x97"},
        {"cut short before ASCII", "\xE6" "a", "\\xE6a"},
        {"overlong NUL", std::string("\xC0\x80"), "\\xC0\\x80"},
        {"overlong three-byte", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"overlong four-byte", "\xF0\x80\x80\xAF", "\\xF0\\x80\\x80\\xAF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        // Two encodings for one pair would let two core names lead to one Windows name.
        {"pair as two three-byte forms", "\xED\xA0\xBD\xED\xB8\x80", "\\xED\\xA0\\xBD\\xED\\xB8\\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const std::wstring wide = win32::widen(c.bytes);
            ADD_FAILURE() << "widened to " << wide.size() << " UTF-16 units";
        } catch (const RunError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.shown));
            EXPECT_TRUE(is_valid_utf8(error.what()));
        }
    }
}

}  // namespace
}  // namespace vexmoor::test
