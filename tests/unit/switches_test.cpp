/*
 * Feeds argument lists to parse_switches and compares the switches it read and the error text it
 * returns. Bad input is reported through that text and not by an exception, and the switches are
 * filled in even then, so the tables check both together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/switches.h"

namespace vexmoor {
namespace {

// One command line and what must come of it. An empty error means accepted. A request for the
// usage sets usage with no error, while a refused line sets the error and leaves usage false.
struct Case {
    std::vector<std::string> arguments;
    bool quiet;
    bool keep_webview;
    std::string log_path;
    bool usage;
    std::string error;
};

TEST(ParseSwitches, ReadsTheSwitchesInAnyCaseWithASlashOrADashAndRefusesAnythingElse)
{
    // Reading goes on past a mistake: "/quiet /log /keepwebview" reports the missing path and
    // still sets keep_webview. The path may be neither empty nor another switch. When /log is
    // given twice the later path is kept beside the error, and errors about an argument quote it
    // as typed, dash or slash included. A repeated /quiet does no harm.
    const Case cases[] = {
        {{}, false, false, "", false, ""},
        {{"/quiet"}, true, false, "", false, ""},
        {{"-QUIET", "/KeepWebView"}, true, true, "", false, ""},
        {{"/quiet", "/log", R"(C:\Logs\edge removal.log)"}, true, false, R"(C:\Logs\edge removal.log)", false, ""},
        {{"/Log", R"(\\server\share\run.log)", "-quiet"}, true, false, R"(\\server\share\run.log)", false, ""},
        {{"/?"}, false, false, "", true, ""},
        {{"-?"}, false, false, "", true, ""},
        {{"/quiet", "/quiet"}, true, false, "", false, ""},
        // Refused: the caller gets the usage and exit code 87.
        {{"/silent"}, false, false, "", false, "unknown switch: /silent"},
        {{"/quiet", "/log"}, true, false, "", false, "/log needs a path"},
        {{"/quiet", "/log", "/keepwebview"}, true, true, "", false, "/log needs a path"},
        {{"-quiet", "-log", "-keepwebview"}, true, true, "", false, "-log needs a path"},
        {{"/quiet", "/log", ""}, true, false, "", false, "/log needs a path"},
        {{"/quiet", "/log", "a.log", "/log", "b.log"}, true, false, "b.log", false, "/log is given twice"},
        {{"/keepwebview"}, false, true, "", false, "/keepwebview works only with /quiet or /check"},
        {{"/log", "a.log"}, false, false, "a.log", false, "/log works only with /quiet or /check"},
        {{"quiet"}, false, false, "", false, "unexpected argument: quiet"},
        {{"/"}, false, false, "", false, "unexpected argument: /"},
        {{"/quiet", "/q"}, true, false, "", false, "unknown switch: /q"},
    };
    for (const auto& c : cases) {
        std::string shown;
        // The brackets make an empty argument visible in the trace, as in "[/quiet][/log][]".
        for (const auto& argument : c.arguments)
            shown += "[" + argument + "]";
        SCOPED_TRACE(shown);
        const auto parsed = parse_switches(c.arguments);
        EXPECT_EQ(parsed.switches.quiet, c.quiet);
        EXPECT_EQ(parsed.switches.keep_webview, c.keep_webview);
        EXPECT_EQ(parsed.switches.log_path, c.log_path);
        EXPECT_EQ(parsed.switches.usage, c.usage);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(ParseSwitches, TakesCheckAloneOrWithKeepWebViewAndALogButNeverWithQuiet)
{
    // The check switch must be set in all four rows, the refused ones too, so it is tested in the
    // loop and has no column here.
    const struct {
        std::vector<std::string> arguments;
        bool keep_webview;
        std::string log_path;
        std::string error;
    } cases[] = {
        {{"/check"}, false, "", ""},
        {{"-CHECK", "/keepwebview", "/log", "check.log"}, true, "check.log", ""},
        {{"/check", "/quiet"}, false, "", "/check only looks: it does not go with /quiet"},
        {{"/check", "/log"}, false, "", "/log needs a path"},
    };
    for (const auto& c : cases) {
        // Reading the last argument is fine only because no row is empty; a row without arguments
        // would need another trace.
        SCOPED_TRACE(c.arguments.back());
        const auto parsed = parse_switches(c.arguments);
        EXPECT_TRUE(parsed.switches.check);
        EXPECT_EQ(parsed.switches.keep_webview, c.keep_webview);
        EXPECT_EQ(parsed.switches.log_path, c.log_path);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// The relaunch through the elevation prompt passes its marker; it is no switch for people.
TEST(ParseSwitches, KnowsTheRelaunchMarker)
{
    // The marker is accepted by itself, where /log and /keepwebview are refused unless /quiet or
    // /check goes with them.
    const auto parsed = parse_switches({"--elevated"});
    EXPECT_TRUE(parsed.switches.relaunched);
    EXPECT_EQ(parsed.error, "");
}

}  // namespace
}  // namespace vexmoor
