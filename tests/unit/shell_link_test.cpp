/*
 * Checks read_shell_link, which turns a shortcut's bytes into its local path and environment path
 * or into none at all, and expand_environment_strings, which fills in %names%. The links are
 * Wine's saved one and ones built by ShellLinkBytes; a test takes such bytes, changes one field or
 * cuts the end, and expects the whole link to be refused. The tests of refused links also check
 * that whole ones read, so a reader that refuses everything fails. The sweeps over lengths and
 * byte positions are there to catch reads outside the bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/environment_strings.h"
#include "platform/shell_link.h"
#include "tests/unit/shell_link_bytes.h"

namespace vexmoor::test {
namespace {

const std::string edge_proxy = R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge_proxy.exe)";

// The field at offset in bytes set to value.
std::string with_u32(std::string bytes, std::size_t offset, std::uint32_t value)
{
    // Four bytes replace four, so the length and all later offsets hold. The parameter is a copy:
    // the caller's string keeps its value and can start the next case.
    bytes.replace(offset, 4, u32_bytes(value));
    return bytes;
}

// Where the LinkInfo of ShellLinkBytes' default starts: after the header and the ID list.
constexpr std::size_t link_info_at = 0x4C + 2 + 22;

// This link comes from another writer than ShellLinkBytes, so a wrong idea of the format shared by
// the builder and the reader would show here.
TEST(ShellLink, ReadsTheTargetOfAShortcutWineMade)
{
    const auto target = read_shell_link(wine_made_edge_shortcut());
    ASSERT_TRUE(target);
    EXPECT_EQ(target->local_path, edge_proxy);
    EXPECT_EQ(target->environment_path, std::nullopt);
}

TEST(ShellLink, ReadsEachPlaceTheFormatKeepsALocalPath)
{
    const std::string firefox_block_target = R"(%ProgramFiles%\Mozilla Firefox\firefox.exe)";
    const std::string edge_block_target = R"(%ProgramFiles(x86)%\Microsoft\Edge\Application\msedge.exe)";
    const struct {
        const char* what;
        ShellLinkBytes link;
        // Expected paths are UTF-8: U+00C5 becomes C3 85, the surrogate pair of U+1F600 the four
        // bytes F0 9F 98 80, and a lone 0xD800 the three bytes ED A0 80. The ANSI byte C5 becomes
        // U+FFFD, since its code page is unknown.
        std::optional<std::string> local_path;
        // nullopt means that the header flags no environment target. An empty string means that it
        // flags one but no block names it, so the two must not be treated alike.
        std::optional<std::string> environment_path;
    } cases[] = {
        {"an ANSI base path", ShellLinkBytes().base(edge_proxy), edge_proxy, std::nullopt},
        {"a base path and its suffix",
         ShellLinkBytes().base(R"(C:\Program Files (x86)\Microsoft\)").suffix(R"(Edge\Application\msedge.exe)"),
         R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)", std::nullopt},
        // The Unicode forms say what the code page could not: they win over the ANSI ones.
        {"Unicode forms beside ANSI ones",
         ShellLinkBytes().base(R"(C:\Users\?\)").suffix("?.exe").unicode_base(u"C:\\Users\\\u00C5sa\\").unicode_suffix(
             u"Bj\u00F6rk\U0001F600.exe"),
         "C:\\Users\\\xC3\x85sa\\Bj\xC3\xB6rk\xF0\x9F\x98\x80.exe", std::nullopt},
        {"an ANSI byte no code page is known for", ShellLinkBytes().base("C:\\Users\\\xC5sa\\x.exe"),
         "C:\\Users\\\xEF\xBF\xBDsa\\x.exe", std::nullopt},
        {"a lone surrogate, as a name may hold",
         ShellLinkBytes().base("?").unicode_base(std::u16string(u"C:\\a") + char16_t(0xD800)), "C:\\a\xED\xA0\x80",
         std::nullopt},
        {"no ID list", ShellLinkBytes().no_id_list().base(edge_proxy), edge_proxy, std::nullopt},
        // Windows writes these blocks too; the environment block is found among them.
        {"environment targets that differ: the Unicode one",
         ShellLinkBytes().no_link_info().block(environment_block(R"(%windir%\?.exe)", u"%windir%\\\u00C5.exe")).flag(
             has_exp_string_flag),
         std::nullopt, "%windir%\\\xC3\x85.exe"},
        {"the environment block among others",
         ShellLinkBytes()
             .base(edge_proxy)
             .block(extra_block(0xA0000003, std::string(88, '\x01')))
             .block(environment_block(edge_block_target, u"%ProgramFiles(x86)%\\Microsoft\\Edge\\Application\\msedge.exe"))
             .block(extra_block(0xA0000009, std::string(40, '\x02')))
             .flag(has_exp_string_flag),
         edge_proxy, edge_block_target},
        {"an environment block with its ANSI target alone",
         ShellLinkBytes().no_link_info().block(environment_block(firefox_block_target, u"")).flag(has_exp_string_flag),
         std::nullopt, firefox_block_target},
        {"strings before the extra data, in ANSI",
         ShellLinkBytes()
             .base(edge_proxy)
             .string(0, u"Outlook")
             .string(2, u"C:\\Windows")
             .string(3, u"--app-id=abc")
             .ansi_strings()
             .block(environment_block("", u"%windir%\\notepad.exe"))
             .flag(has_exp_string_flag),
         edge_proxy, R"(%windir%\notepad.exe)"},
        // What the shell would not use is not read as the target.
        {"an environment block the header does not flag",
         ShellLinkBytes().base(edge_proxy).block(environment_block("", u"%windir%\\notepad.exe")), edge_proxy,
         std::nullopt},
        {"the flag without a block: a target no one can name", ShellLinkBytes().base(edge_proxy).flag(has_exp_string_flag),
         edge_proxy, ""},
        {"a LinkInfo the header says to ignore", ShellLinkBytes().base(edge_proxy).flag(force_no_link_info_flag),
         std::nullopt, std::nullopt},
        {"a network share's LinkInfo", ShellLinkBytes(), std::nullopt, std::nullopt},
        {"no LinkInfo: an ID list alone", ShellLinkBytes().no_link_info(), std::nullopt, std::nullopt},
        {"an empty base path", ShellLinkBytes().base(""), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto target = read_shell_link(c.link.bytes());
        // A link that gives neither path is still a link. The check also guards the dereferences
        // below, and when it fails it ends the test, so later rows do not run.
        ASSERT_TRUE(target);
        EXPECT_EQ(target->local_path, c.local_path);
        EXPECT_EQ(target->environment_path, c.environment_path);
    }
    // A base path the LinkInfo's flags do not say it holds is not read; any terminal block below
    // 4 bytes ends the link.
    const std::string edge = ShellLinkBytes().base(edge_proxy).bytes();
    // Offset 8 in the LinkInfo is its flags field, byte 108 of the link. The value 2 leaves bit 0
    // clear, the one that says a local base path is there; the path's offset and text still stand
    // in the bytes.
    const auto unflagged = read_shell_link(with_u32(edge, link_info_at + 8, 0x2));
    ASSERT_TRUE(unflagged);
    EXPECT_EQ(unflagged->local_path, std::nullopt);
    // The last four bytes are the terminal block. A size of 3 does not even cover its own field,
    // so it marks the end and is not a block to step over.
    const auto short_terminal = read_shell_link(with_u32(edge, edge.size() - 4, 3));
    ASSERT_TRUE(short_terminal);
    EXPECT_EQ(short_terminal->local_path, edge_proxy);
}

TEST(ShellLink, BytesThatAreNoWholeShellLinkAreNone)
{
    const std::string good = ShellLinkBytes().base(edge_proxy).bytes();
    // This holds because good has no strings and no extra blocks: what lies between byte 100 and
    // the terminal block is the LinkInfo alone. Anything more in good would move the rows below
    // off the boundary they test.
    const std::size_t info_size = good.size() - link_info_at - 4;
    std::string header_end_changed = good;
    header_end_changed[0x4C - 1] = 'x';  // the header's reserved bytes are its own: still a link
    const auto unicode = ShellLinkBytes().base("?").unicode_base(u"C:\\x.exe");
    // Some values sit just outside a limit, as an offset equal to info_size does; others are near
    // the top of 32 bits, where a sum can wrap: 100 + 0xFFFFFFFF comes to 99. The environment
    // block has one valid size: 8 bytes of size and signature, 260 of ANSI and 520 of Unicode make
    // 788, or 0x314. A payload of 0x300 makes 776, and one of 0x314 - 8 + 16 makes 804.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"text", "simulated\n"},
        {"a header cut short", good.substr(0, 0x4B)},
        {"another header size", with_u32(good, 0, 0x4D)},
        {"another class", [&] { auto b = good; b[4] = 0x02; return b; }()},
        {"an ID list past the end", [&] { auto b = good; b.replace(0x4C, 2, u16_bytes(0xFFFF)); return b; }()},
        {"a LinkInfo past the end", with_u32(good, link_info_at, 0x7FFFFFFF)},
        {"a LinkInfo size past all of the bytes", with_u32(good, link_info_at, 0xFFFFFFFF)},
        {"a LinkInfo smaller than its header", with_u32(good, link_info_at, 0x10)},
        {"a LinkInfo header of no known size", with_u32(good, link_info_at + 4, 0x20)},
        {"a LinkInfo header past the LinkInfo", with_u32(good, link_info_at + 4, 0x400)},
        {"a base path's offset past the LinkInfo", with_u32(good, link_info_at + 16, static_cast<std::uint32_t>(info_size))},
        {"a base path's offset far past it", with_u32(good, link_info_at + 16, 0xFFFFFFF0)},
        {"a suffix's offset past the LinkInfo", with_u32(good, link_info_at + 24, static_cast<std::uint32_t>(info_size + 8))},
        // The last string's NUL left out of the LinkInfo's size: read on, it would be taken
        // with the terminal block after it for the end of the link.
        {"a string that ends past its structure", with_u32(good, link_info_at, static_cast<std::uint32_t>(info_size - 1))},
        {"a Unicode offset past the LinkInfo", with_u32(unicode.bytes(), link_info_at + 28, 0x1000)},
        {"a Unicode string with no end",
         [&] {
             // The last string, the Unicode suffix, loses its NUL unit; the LinkInfo shrinks with it.
             auto b = ShellLinkBytes().base("?").unicode_base(u"C:\\").unicode_suffix(u"x.exe").bytes();
             b.erase(b.size() - 6, 2);
             // The size is worked out from the shortened bytes. Left as it was, it would take in
             // two bytes of the terminal block, and the refusal would no longer be about the
             // string.
             return with_u32(b, link_info_at, static_cast<std::uint32_t>(b.size() - 4 - link_info_at));
         }()},
        {"a string count past the end",
         [&] {
             auto b = ShellLinkBytes().base(edge_proxy).string(3, u"--app-id=abc").bytes();
             // Counted from the end: 4 bytes of terminal block, 24 for the 12 UTF-16 units of the
             // arguments, which have no NUL, and 2 for the count itself.
             const std::size_t count_at = b.size() - 4 - 24 - 2;
             // The count is in characters, so 0x7FFF in UTF-16 claims 65534 bytes.
             b.replace(count_at, 2, u16_bytes(0x7FFF));
             return b;
         }()},
        {"no terminal block", good.substr(0, good.size() - 4)},
        {"a terminal block cut short", good.substr(0, good.size() - 2)},
        {"a block past the end",
         [] {
             auto b = ShellLinkBytes().base(edge_proxy).block(extra_block(0xA0000003, "abcd")).bytes();
             // The block takes 12 bytes, 4 each for size, signature and payload, right before the
             // terminal block. Its size field comes first and now claims 4096.
             return with_u32(b, b.size() - 4 - 12, 0x1000);
         }()},
        {"a block too small for its signature",
         ShellLinkBytes().base(edge_proxy).block(u32_bytes(6) + "ab").bytes()},
        {"an environment block of another size",
         ShellLinkBytes()
             .base(edge_proxy)
             .block(extra_block(0xA0000001, std::string(0x300, '\0')))
             .flag(has_exp_string_flag)
             .bytes()},
        {"an environment block bigger than its fields",
         ShellLinkBytes()
             .base(edge_proxy)
             .block(extra_block(0xA0000001, std::string(0x314 - 8 + 16, '\0')))
             .flag(has_exp_string_flag)
             .bytes()},
        {"an environment block whose ANSI target has no end",
         ShellLinkBytes()
             .base(edge_proxy)
             .block(extra_block(0xA0000001, std::string(260, 'x') + std::string(520, '\0')))
             .flag(has_exp_string_flag)
             .bytes()},
        {"an environment block whose Unicode target has no end",
         ShellLinkBytes()
             .base(edge_proxy)
             .block(extra_block(0xA0000001, std::string(260, '\0') + std::string(520, 'x')))
             .flag(has_exp_string_flag)
             .bytes()},
    };
    // The links that rows start from must read as they are, or a row could pass for a reason other
    // than its own change.
    ASSERT_TRUE(read_shell_link(good));
    ASSERT_TRUE(read_shell_link(header_end_changed));
    ASSERT_TRUE(read_shell_link(unicode.bytes()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole link is refused even where the damage lies behind a good base path: no part of
        // a broken link is handed on.
        EXPECT_EQ(read_shell_link(c.bytes), std::nullopt);
    }
}

// Every cut of real shortcuts ends inside some structure: none of them reads as a link, and
// none reads past the bytes (the sanitizers watch each read).
TEST(ShellLink, NoShortcutCutShortReadsAsOne)
{
    const std::string full = ShellLinkBytes()
                                 .base("?")
                                 .unicode_base(u"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe")
                                 .string(0, u"Edge")
                                 .string(1, u"..\\x")
                                 .string(2, u"C:\\")
                                 .string(3, u"--app-id=abc")
                                 .string(4, u"C:\\icon.ico")
                                 .block(environment_block("%windir%", u"%windir%"))
                                 .flag(has_exp_string_flag)
                                 .bytes();
    for (const std::string& shortcut : {wine_made_edge_shortcut(), full}) {
        ASSERT_TRUE(read_shell_link(shortcut));
        for (std::size_t length = 0; length < shortcut.size(); ++length) {
            SCOPED_TRACE(length);
            // substr makes a new string of just this length, so a read past the cut leaves the
            // string instead of finding the rest of the shortcut there.
            EXPECT_EQ(read_shell_link(shortcut.substr(0, length)), std::nullopt);
        }
    }
}

// Each byte of a real shortcut set to the values that make sizes and offsets largest or least:
// whatever the result, every read stays inside the bytes.
TEST(ShellLink, AnyByteChangedReadsWithinTheBytes)
{
    const std::string shortcut = wine_made_edge_shortcut();
    std::size_t read = 0;
    for (std::size_t at = 0; at < shortcut.size(); ++at) {
        // In the top byte of a four-byte little-endian field, 0x7F gives at least 0x7F000000,
        // while 0x80 and 0xFF set what would be the sign bit. In a field's low byte, 0 and 1 can
        // make a size too small for its own structure.
        for (const char value : {'\0', '\x01', '\x7F', '\x80', '\xFF'}) {
            std::string changed = shortcut;
            changed[at] = value;
            read += read_shell_link(changed) ? 1 : 0;
        }
    }
    // The ID list's and the strings' own bytes are never interpreted: those changes still read.
    EXPECT_GT(read, 0u);
}

TEST(EnvironmentStrings, ExpandKnownNamesAndNoneWhereANameIsUnknown)
{
    // Names compare without regard to case, so the first and third entries are one name and the
    // first wins. The second entry's value is itself a %name%, which shows whether expanded text
    // is expanded again.
    const Variables variables{
        {"ProgramFiles(x86)", R"(C:\Program Files (x86))"},
        {"odd", "%ProgramFiles(x86)%"},
        {"PROGRAMFILES(X86)", "the first of a name counts"},
    };
    const struct {
        std::string text;
        // nullopt refuses the whole text because one name is unknown; an empty text still expands
        // to an empty one. In "%unknown%ProgramFiles(x86)%" the first two percent signs pair up,
        // so unknown is the name looked for. A percent sign without a partner is plain text, and
        // "%%" holds an empty name, which is not known.
        std::optional<std::string> expanded;
    } cases[] = {
        {R"(%programfiles(X86)%\Microsoft\Edge\Application\msedge.exe)",
         R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)"},
        {"no variables", "no variables"},
        {"", ""},
        {"100% sure", "100% sure"},
        {"%odd%", "%ProgramFiles(x86)%"},  // one pass, as Windows expands
        {R"(%ProgramFiles(x86)%%ProgramFiles(x86)%)", R"(C:\Program Files (x86)C:\Program Files (x86))"},
        {R"(%USERPROFILE%\x.exe)", std::nullopt},
        {R"(%unknown%ProgramFiles(x86)%)", std::nullopt},
        {"%%", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(expand_environment_strings(c.text, variables), c.expanded);
    }
}

}  // namespace
}  // namespace vexmoor::test
