#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/csv_field.h"
#include "platform/open_status.h"
#include "platform/paths.h"
#include "platform/piece_copy.h"
#include "platform/run_error.h"
#include "platform/text.h"

namespace vexmoor {
namespace {

using Strings = std::vector<std::string>;

// How a child's C runtime (and CommandLineToArgvW) splits its command line back into argv.
Strings split_like_a_child(const std::string& line)
{
    // The first word is split by the same rules as the rest, whereas a real C runtime reads the
    // program name without backslash escapes. The program names joined in these tests hold no
    // quote, so the two ways agree; keep it so when adding cases.
    Strings argv;
    std::size_t i = 0;
    while (true) {
        // Skipping blanks before testing for the end means that trailing blanks add no empty
        // argument.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            return argv;
        std::string argument;
        bool quoted = false;
        // A blank ends the argument outside quotes only. With a quote left open, the argument runs
        // to the end of the line.
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                // The whole run is counted first, because what backslashes mean depends on whether
                // a quote follows them.
                std::size_t backslashes = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    // Before a quote, each pair of backslashes stands for one, and an odd one left
                    // over makes the quote literal. Three backslashes and a quote give one
                    // backslash and a quote character. With an even count the quote is not
                    // consumed here, so the next pass treats it as a delimiter.
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (line[i] == '"') {
                // Inside quotes, a doubled quote is one literal quote and the quoting goes on. An
                // empty argument written as two quotes does not come here: the first quote finds
                // quoted false and opens, and the second has no quote after it and closes.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += line[i++];
            }
        }
        // Pushed even when empty, since reaching this point means that at least one character,
        // perhaps just a pair of quotes, stood there.
        argv.push_back(std::move(argument));
    }
}

TEST(QuoteArgument, QuotesOnlyWhereAChildWouldOtherwiseSplitOrLoseTheArgument)
{
    const struct {
        std::string argument;
        std::string quoted;
    } cases[] = {
        {"", R"("")"},
        {"--uninstall", "--uninstall"},
        {R"(C:\Windows\System32\reg.exe)", R"(C:\Windows\System32\reg.exe)"},
        {R"(C:\dir\)", R"(C:\dir\)"},  // unquoted, so a trailing backslash escapes nothing
        {"a b", R"("a b")"},
        {"a\tb", "\"a\tb\""},
        {R"(C:\Program Files (x86)\Microsoft\Temp)", R"("C:\Program Files (x86)\Microsoft\Temp")"},
        {R"(C:\a b\)", R"("C:\a b\\")"},
        {R"(C:\a b\\)", R"("C:\a b\\\\")"},
        {R"(say "hi" now)", R"("say \"hi\" now")"},
        {R"(x\"y z)", R"("x\\\"y z")"},
        {R"(x\\"y z)", R"("x\\\\\"y z")"},
        {R"(a\b c)", R"("a\b c")"},  // backslashes not before a quote stay single
    };
    for (const auto& c : cases)
        EXPECT_EQ(quote_argument(c.argument), c.quoted) << "argument: " << c.argument;
}

TEST(JoinCommandLine, EveryArgumentReachesTheChildUnchanged)
{
    const Strings cases[] = {
        {R"(C:\res\setup.exe)", "--uninstall", "--system-level", "--force-uninstall"},
        {"prog", ""},
        {"prog", "", "", "x"},
        {"prog", "a b", "a\tb", " lead", "trail "},
        {"prog", R"(a"b)", R"(")", R"("")", R"(""")"},
        {"prog", R"(a\"b)", R"(a\\"b)", R"(\")", R"(\\")"},
        {"prog", R"(end\)", R"(end\\)", R"(sp ace\)", R"(sp ace\\)", R"(\)"},
        {"prog", R"(\\server\share\a b)", R"(C:\Windows\System32\MicrosoftEdge.exe)"},
        {"prog", "-Command",
         R"(Get-AppxPackage -AllUsers | Where-Object {$_.PackageFullName -like "*microsoftedge*" -or )"
         R"($_.PackageFullName -like "Microsoft.Edge.GameAssist_*_8wekyb3d8bbwe"})"},
        {"prog", "Alice:(OI)(CI)F", "/grant", "%PATH%"},
        // A firewall rule's name and program, as netsh gets them: what a name holds stays in its one argument.
        {"netsh", "name=Microsoft Edge (mDNS-In)", R"(program=C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)"},
        {"netsh", R"(name=Edge" program=C:\Windows\explorer.exe dir=out)", R"(name=ends in \)", R"(name="\"" x)"},
    };
    for (const auto& argv : cases) {
        const auto line = join_command_line(argv);
        EXPECT_EQ(split_like_a_child(line), argv) << "line: " << line;
    }
}

TEST(JoinCommandLine, SeparatesArgumentsByOneBlank)
{
    // The round trip above would also accept several blanks between arguments, so the exact line
    // is compared here.
    EXPECT_EQ(join_command_line({"reg.exe", "delete", R"(HKLM\SOFTWARE\a b)", "/f"}), R"(reg.exe delete "HKLM\SOFTWARE\a b" /f)");
    EXPECT_EQ(join_command_line({"prog", "", "x"}), R"(prog "" x)");
}

// The interpreter is the system's own, with AutoRun off (/d): HKCU's AutoRun runs before every
// line otherwise, elevated with us. The extra pair of quotes is the one /c strips.
TEST(InterpreterCommandLine, TurnsAutoRunOffAndWrapsTheLineInOnePairOfQuotes)
{
    // The inner quotes are neither doubled nor escaped: the interpreter drops the first and last
    // quote after /c and takes the rest literally. That is why the line ends in two quotes, one
    // closing the path and one closing the wrapper.
    EXPECT_EQ(interpreter_command_line(R"(C:\Windows\System32\cmd.exe)",
                                       R"(rmdir /q /s "C:\Program Files (x86)\Microsoft\Temp")"),
              R"(C:\Windows\System32\cmd.exe /d /c "rmdir /q /s "C:\Program Files (x86)\Microsoft\Temp"")");
    // The interpreter's own path is quoted for its blank, apart from the pair around the line.
    EXPECT_EQ(interpreter_command_line(R"(D:\Win NT\System32\cmd.exe)", "exit /b 7"),
              R"("D:\Win NT\System32\cmd.exe" /d /c "exit /b 7")");
}

// One misplaced character refuses the whole line, with no partial result. After a closing quote
// there may be just a comma or the end, and after a comma another opening quote, so a trailing
// comma and a blank before a comma both fail. In the case that starts with four quotes, the first
// opens, the middle two give one quote character and the fourth closes. An empty line is refused
// too, not read as zero fields.
TEST(QuotedCsvFields, ReadsLinesWhoseFieldsAreAllQuotedAndNothingElse)
{
    const struct {
        std::string line;
        std::optional<Strings> fields;
    } cases[] = {
        {R"("\MicrosoftEdgeUpdateTaskMachineCore","N/A","Ready")",
         Strings{R"(\MicrosoftEdgeUpdateTaskMachineCore)", "N/A", "Ready"}},
        {R"("\MicrosoftEdge, the second","N/A")", Strings{R"(\MicrosoftEdge, the second)", "N/A"}},
        {R"("\MicrosoftEdge ""quoted"" task","N/A")", Strings{R"(\MicrosoftEdge "quoted" task)", "N/A"}},
        {R"("""","")", Strings{R"(")", ""}},
        {R"("one")", Strings{"one"}},
        {R"("a",",")", Strings{"a", ","}},
        // A quote a name brought in, undoubled: the line is not what it seems.
        {R"("\Agent",MicrosoftEdge","N/A","Ready")", std::nullopt},
        {R"("\Agent"x,"N/A")", std::nullopt},
        {R"("\Agent" ,"N/A")", std::nullopt},
        {R"("\unterminated)", std::nullopt},
        {R"("a","b)", std::nullopt},
        {R"("a",)", std::nullopt},
        {R"("a",,"b")", std::nullopt},
        {"plain,rest", std::nullopt},
        {R"(,"leading")", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoted_csv_fields(c.line), c.fields) << "line: " << c.line;
}

// The invalid cases sit right at the limits. E0 9F BF would decode to U+07FF, which fits in two
// bytes, and F0 8F BF BF to U+FFFF, which fits in three, so both are overlong. F4 8F BF BF is the
// last code point, and F4 90 80 80 the one after it.
TEST(IsValidUtf8, AcceptsStrictUtf8Only)
{
    const struct {
        // The case with a NUL gives its length explicitly, because a string built from the bare
        // literal would stop at the NUL.
        std::string bytes;
        bool valid;
        const char* what;
    } cases[] = {
        {"", true, "empty"},
        {"Microsoft.MicrosoftEdge_44.19041.1266.0_neutral__8wekyb3d8bbwe", true, "ASCII"},
        {std::string("a\0b", 3), true, "a NUL byte"},
        {"\xC3\xA9", true, "two bytes (U+00E9)"},
        {"\xE2\x82\xAC", true, "three bytes (U+20AC)"},
        {"\xEF\xBF\xBF", true, "U+FFFF"},
        {"\xF0\x9F\x98\x80", true, "four bytes (U+1F600)"},
        {"\xF4\x8F\xBF\xBF", true, "U+10FFFF, the last code point"},
        {"\xC0\xAF", false, "overlong two bytes"},
        {"\xC1\xBF", false, "overlong two bytes, highest"},
        {"\xE0\x80\xAF", false, "overlong three bytes"},
        {"\xE0\x9F\xBF", false, "overlong three bytes, highest"},
        {"\xF0\x80\x80\xAF", false, "overlong four bytes"},
        {"\xF0\x8F\xBF\xBF", false, "overlong four bytes, highest"},
        {"\xED\xA0\x80", false, "high surrogate"},
        {"\xED\xBF\xBF", false, "low surrogate"},
        {"\xF4\x90\x80\x80", false, "U+110000"},
        {"\xF5\x80\x80\x80", false, "lead byte past U+10FFFF"},
        {"\xFF", false, "FF"},
        {"\x80", false, "lone continuation byte"},
        {"\xC3", false, "truncated two bytes"},
        {"\xE2\x82", false, "truncated three bytes"},
        {"\xF0\x9F\x98", false, "truncated four bytes"},
        {"a\xE2\x82z", false, "truncated inside the text"},
        {"\xC3\xA9\xC3", false, "valid, then truncated"},
        {"\xE9t\xE9", false, "Latin-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.what;
}

// Two notations are expected: <U+...> for a character that can be decoded, lone surrogates
// included, and <0x..> for a byte that belongs to none. A sequence cut short is shown byte by
// byte, so E2 80 at the end gives <0xE2><0x80>.
TEST(WithVisibleEscapes, ShowsControlsSeparatorsFormatCharactersLoneSurrogatesAndStrayBytesAndNothingElse)
{
    const struct {
        // Some literals are split in two, as after \xA8 before "Finished!": a \x escape takes in
        // every hex digit that follows, and F is one. The length 21 counts the embedded NUL.
        std::string name;
        std::string shown;
    } cases[] = {
        {"MicrosoftEdgeAutoLaunch_0123ABCD", "MicrosoftEdgeAutoLaunch_0123ABCD"},
        {"\\MicrosoftEdge, Inc Sync \xE2\x80\x94 Caf\xC3\xA9 \xF0\x9F\x98\x80", "\\MicrosoftEdge, Inc Sync \xE2\x80\x94 Caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"MicrosoftEdgeX\r\n\r\nFinished!", "MicrosoftEdgeX<U+000D><U+000A><U+000D><U+000A>Finished!"},
        {std::string("Microsoft\0Edge\t\x1B[31m\x7F", 21), "Microsoft<U+0000>Edge<U+0009><U+001B>[31m<U+007F>"},
        {"C1 \xC2\x85 next line", "C1 <U+0085> next line"},
        // The edges of the control ranges, and what stands just outside them.
        {"\x1F \x20 \x7E \xC2\x9F \xC2\xA0", "<U+001F>   ~ <U+009F> \xC2\xA0"},
        // A name that would break its line without a CR or LF.
        {"MicrosoftEdge\xE2\x80\xA8" "Finished!\xE2\x80\xA9", "MicrosoftEdge<U+2028>Finished!<U+2029>"},
        // Format characters: direction marks, embeddings, overrides, isolates, the byte order mark,
        // and one past the basic plane; their neighbours outside Cf stay.
        {"MicrosoftEdge\xE2\x80\xAE" "exe.txt", "MicrosoftEdge<U+202E>exe.txt"},
        {"\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
         "<U+200E><U+200F><U+202A><U+202B><U+202C><U+202D>"},
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9 \xD8\x9C \xEF\xBB\xBF \xE2\x80\x8B \xC2\xAD",
         "<U+2066><U+2067><U+2068><U+2069> <U+061C> <U+FEFF> <U+200B> <U+00AD>"},
        {"tag \xF3\xA0\x80\x81 \xF3\xA0\x81\xBF", "tag <U+E0001> <U+E007F>"},
        {"\xE2\x80\xA7 \xE2\x80\xAF \xD8\x9B \xD8\x9D \xEF\xBB\xBC", "\xE2\x80\xA7 \xE2\x80\xAF \xD8\x9B \xD8\x9D \xEF\xBB\xBC"},
        {"lone \xED\xA0\x80 and \xED\xBF\xBF", "lone <U+D800> and <U+DFFF>"},
        {"stray \xFF and cut \xE2\x80", "stray <0xFF> and cut <0xE2><0x80>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(with_visible_escapes(c.name), c.shown) << c.shown;
}

// Encodes one code point, with the length chosen by its size: below 0x80 one byte, below 0x800
// two, below 0x10000 three, otherwise four. The lead byte marks the length and holds the top bits;
// each following byte holds six more. U+200B becomes E2 80 8B. Surrogates and values past U+10FFFF
// are not checked for, so callers must pass valid code points.
std::string utf8(char32_t code)
{
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // U+E0001 shows the four steps: 3, 0x20, 0 and 1 are the pieces, which give F3 A0 80 81.
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

// Each range of format characters (Unicode 15's Cf) from its first character to its last, and
// the characters just outside it, which are not format characters (U+2029 before U+202A is a
// separator, escaped as such).
TEST(WithVisibleEscapes, EscapesEachFormatRangeFromItsFirstToItsLastCharacter)
{
    const struct {
        // before and after must lie just outside the range, so that a range one too wide or too
        // narrow fails at an edge. Characters between first and last are not tried. U+2065 ends
        // one row and starts the next, as it lies between two ranges and belongs to neither.
        char32_t before, first, last, after;
    } ranges[] = {
        {0x00AC, 0x00AD, 0x00AD, 0x00AE},     {0x05FF, 0x0600, 0x0605, 0x0606},     {0x061B, 0x061C, 0x061C, 0x061D},
        {0x06DC, 0x06DD, 0x06DD, 0x06DE},     {0x070E, 0x070F, 0x070F, 0x0710},     {0x088F, 0x0890, 0x0891, 0x0892},
        {0x08E1, 0x08E2, 0x08E2, 0x08E3},     {0x180D, 0x180E, 0x180E, 0x180F},     {0x200A, 0x200B, 0x200F, 0x2010},
        {0x2029, 0x202A, 0x202E, 0x202F},     {0x205F, 0x2060, 0x2064, 0x2065},     {0x2065, 0x2066, 0x206F, 0x2070},
        {0xFEFE, 0xFEFF, 0xFEFF, 0xFF00},     {0xFFF8, 0xFFF9, 0xFFFB, 0xFFFC},     {0x110BC, 0x110BD, 0x110BD, 0x110BE},
        {0x110CC, 0x110CD, 0x110CD, 0x110CE}, {0x1342F, 0x13430, 0x1343F, 0x13440}, {0x1BC9F, 0x1BCA0, 0x1BCA3, 0x1BCA4},
        {0x1D172, 0x1D173, 0x1D17A, 0x1D17B}, {0xE0000, 0xE0001, 0xE0001, 0xE0002}, {0xE001F, 0xE0020, 0xE007F, 0xE0080},
    };
    const auto escaped = [](char32_t code) {
        std::string hex;
        // Takes the lowest four bits each time and puts the digit in front. The size test pads to
        // four digits: 0xAD gives D, then A, then two zeros, so 00AD, while 0xE0001 keeps its five
        // digits.
        for (char32_t rest = code; rest != 0 || hex.size() < 4; rest >>= 4)
            hex.insert(hex.begin(), "0123456789ABCDEF"[rest & 0xF]);
        return "<U+" + hex + ">";
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(escaped(r.first));
        EXPECT_EQ(with_visible_escapes(utf8(r.first)), escaped(r.first));
        EXPECT_EQ(with_visible_escapes(utf8(r.last)), escaped(r.last));
        EXPECT_EQ(with_visible_escapes(utf8(r.before)), r.before == 0x2029 ? escaped(r.before) : utf8(r.before));
        EXPECT_EQ(with_visible_escapes(utf8(r.after)), utf8(r.after));
    }
}

// White space includes vertical tab and form feed. Text made of nothing else becomes empty, and a
// line break between two words stays.
TEST(Trim, RemovesWhiteSpaceAtBothEndsOnly)
{
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"S-1-5-21-1\r\n", "S-1-5-21-1"},
        {"\r\n\tname one\r\nname two \r\n", "name one\r\nname two"},
        {"a b", "a b"},
        {"x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trim(c.text), c.trimmed) << "text: " << c.text;
}

// The number of pieces is one more than the number of pairs, so empty text gives one empty piece
// and a final pair leaves an empty piece at the end. In one\r\r\ntwo just the second CR belongs to
// the pair; the first stays on the end of "one".
TEST(SplitCrlf, SplitsAtCrLfPairsOnlyAndKeepsEmptyPieces)
{
    const struct {
        std::string text;
        Strings pieces;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\r\n\r\ntwo", {"one", "", "two"}},
        {"one\r\n", {"one", ""}},
        {"\r\none", {"", "one"}},
        {"one\rtwo\r\nthree", {"one\rtwo", "three"}},
        {"one\ntwo", {"one\ntwo"}},
        {"one\r\r\ntwo", {"one\r", "two"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_crlf(c.text), c.pieces) << "text: " << c.text;
}

// A CR LF pair must count as one break, or one\r\ntwo would gain an empty line in the middle. The
// reverse order, LF then CR, is two breaks and does give one. In one\r\r\ntwo the first CR breaks
// alone and the pair breaks again, which leaves one empty line between.
TEST(SplitLines, SplitsAtCrLfLoneCrAndLoneLf)
{
    const struct {
        std::string text;
        Strings lines;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\rtwo", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"one\r\n\r\ntwo", {"one", "", "two"}},
        {"one\n\rtwo", {"one", "", "two"}},
        {"one\r\r\ntwo", {"one", "", "two"}},
        {"one\r\n", {"one", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_lines(c.text), c.lines) << "text: " << c.text;
}

TEST(JoinPath, AddsABackslashOnlyWhenTheFolderLacksOne)
{
    const struct {
        std::string folder;
        std::string name;
        std::string path;
    } cases[] = {
        {R"(C:\Program Files\Vexmoor)", "setup.exe", R"(C:\Program Files\Vexmoor\setup.exe)"},
        {R"(C:\Program Files\Vexmoor\)", "setup.exe", R"(C:\Program Files\Vexmoor\setup.exe)"},
        {R"(C:\)", "Users", R"(C:\Users)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(join_path(c.folder, c.name), c.path);
}

// A tree's removal names a folder that stays only when nothing named already lies in it.
TEST(IsBelow, IsInsideTheFolderAtAnyDepthAndNotBesideIt)
{
    const struct {
        const char* path;
        const char* folder;
        bool below;
    } cases[] = {
        {R"(C:\t\a\file)", R"(C:\t\a)", true},
        {R"(C:\t\a\b\file)", R"(C:\t\a)", true},
        {R"(C:\t\ab\file)", R"(C:\t\a)", false},
        {R"(C:\t\ab)", R"(C:\t\a)", false},
        {R"(C:\t\a)", R"(C:\t\a)", false},
        {R"(C:\t)", R"(C:\t\a)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_below(c.path, c.folder), c.below) << c.path << " in " << c.folder;
}

using ReadSome = std::function<std::optional<std::size_t>(char* piece, std::size_t size)>;

// A file's bytes as a reader hands them out: at most `most` at a time, and nothing from
// `fails_at` on, as a read over a locked range or a bad sector.
ReadSome reads_of(const std::string& bytes, std::size_t most = piece_size, std::size_t fails_at = std::string::npos)
{
    auto at = std::make_shared<std::size_t>(0);
    return [&bytes, most, fails_at, at](char* piece, std::size_t size) -> std::optional<std::size_t> {
        if (*at >= fails_at && *at < bytes.size())
            return std::nullopt;
        const std::size_t count = std::min({size, most, bytes.size() - *at, fails_at - *at});
        bytes.copy(piece, count, *at);
        *at += count;
        return count;
    };
}

std::string bytes_of(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

// Any read of the installer that fails, past its first piece too, makes it one that cannot be
// read; a read that gives less than asked is no end.
TEST(PieceCopy, CopiesWholeOrSaysTheSourceCouldNotBeRead)
{
    const std::string three_and_a_bit = bytes_of(3 * piece_size + 17);
    const std::string two_exactly = bytes_of(2 * piece_size);
    const struct {
        const char* what;
        const std::string& bytes;
        std::size_t most;
        std::size_t fails_at;
        bool whole;
        std::size_t written;
    } cases[] = {
        {"several pieces and a part", three_and_a_bit, piece_size, std::string::npos, true, three_and_a_bit.size()},
        {"whole pieces only", two_exactly, piece_size, std::string::npos, true, two_exactly.size()},
        {"reads that give a little at a time", three_and_a_bit, 1000, std::string::npos, true, three_and_a_bit.size()},
        {"nothing readable", three_and_a_bit, piece_size, 0, false, 0},
        {"unreadable past its first piece", three_and_a_bit, piece_size, piece_size + 1, false, piece_size},
        {"unreadable in its last part", three_and_a_bit, piece_size, 3 * piece_size + 1, false, 3 * piece_size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string copy;
        const bool whole =
            copy_pieces(reads_of(c.bytes, c.most, c.fails_at), [&](const char* piece, std::size_t size) {
                copy.append(piece, size);
            });
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(copy.size(), c.written);
        EXPECT_EQ(copy, c.bytes.substr(0, c.written));
    }
    // A copy that cannot be written is the run's own failure, and goes on up.
    EXPECT_THROW(copy_pieces(reads_of(three_and_a_bit),
                             [](const char*, std::size_t) { throw RunError("Could not write setup.exe"); }),
                 RunError);
}

TEST(PieceCopy, ComparesToTheSourcesEndAndTellsAnUnreadableSourceFromAnotherCopy)
{
    const std::string source = bytes_of(3 * piece_size + 17);
    std::string last_byte_changed = source;
    last_byte_changed.back() = static_cast<char>(last_byte_changed.back() + 1);
    const std::string shorter = source.substr(0, source.size() - 1);
    const std::string longer = source + "x";
    const struct {
        const char* what;
        ReadSome source;
        ReadSome copy;
        Comparison result;
    } cases[] = {
        {"the same bytes", reads_of(source), reads_of(source, 999), Comparison::same},
        {"the last byte changed", reads_of(source), reads_of(last_byte_changed), Comparison::different},
        {"a copy one byte short", reads_of(source), reads_of(shorter), Comparison::different},
        {"a copy one byte long", reads_of(source), reads_of(longer), Comparison::different},
        {"a copy that cannot be read", reads_of(source), reads_of(source, piece_size, 0), Comparison::different},
        {"a source unreadable past its first piece", reads_of(source, piece_size, 2 * piece_size),
         reads_of(source), Comparison::source_unreadable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compare_pieces(c.source, c.copy), c.result) << c.what;
}

// An open that would wait on another program's oplock completes at once, and the file then
// counts as held: the run never waits for a break that program need never acknowledge.
TEST(OpenStatus, CountsAnOpenThatWouldWaitOnAnOplockAsHeld)
{
    const struct {
        std::uint32_t status;
        OpenStatus means;
    } cases[] = {
        {0x00000000, OpenStatus::opened},  // STATUS_SUCCESS
        {0x00000108, OpenStatus::held},    // STATUS_OPLOCK_BREAK_IN_PROGRESS
        {0x00000103, OpenStatus::opened},  // STATUS_PENDING: no synchronous open gives it
        {0x80000000, OpenStatus::failed},  // the first value of the warnings' range
        {0x80000005, OpenStatus::failed},  // STATUS_BUFFER_OVERFLOW, a warning
        {0xC0000043, OpenStatus::failed},  // STATUS_SHARING_VIOLATION: its own error says held
        {0xC0000034, OpenStatus::failed},  // STATUS_OBJECT_NAME_NOT_FOUND
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(open_status(c.status), c.means);
    }
}

}  // namespace
}  // namespace vexmoor
