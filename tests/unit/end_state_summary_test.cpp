/*
 * Checks the one line of text that end_state_summary makes from a list of leftovers and a list of
 * places not looked at. With leftovers, the line gives their number and then each kind once, in
 * the order the kinds first come up. Places not looked at change it only when nothing is left. No
 * item's own name gets into the line, so its length grows with the kinds and the digits of the
 * count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "removal/end_state_summary.h"

namespace vexmoor::test {
namespace {

TEST(EndStateSummary, CountsTheItemsAndNamesEachKindOnceInTheListsOrder)
{
    const std::vector<NotLookedAt> two_keys = {{"HKCU\\...\\Run", "Access is denied."},
                                               {"HKU\\S-1-5-21-1\\...\\Run", "Access is denied."}};
    const struct {
        std::vector<Leftover> left;
        const char* summary;
        // Empty unless a case gives it, so a case with two values stands for a look that saw every
        // place.
        std::vector<NotLookedAt> not_looked_at = {};
    } cases[] = {
        {{}, "No Edge left"},
        // A compliance script takes only "No Edge left" as compliant: this one says less.
        {{}, "No Edge left in the places looked at (2 not looked at)", two_keys},
        {{{"Service", "edgeupdate"}}, "Edge left: 1 (Service)"},
        {{{"Service", "edgeupdate"}}, "Edge left: 1 (Service)", two_keys},
        {{{"Browser", R"(C:\Program Files (x86)\Microsoft\Edge\Application\pwahelper.exe)"},
          {"Task", R"(\MicrosoftEdgeUpdateTaskMachineCore)"},
          {"Service", "edgeupdate"}},
         "Edge left: 3 (Browser, Task, Service)"},
        {{{"Browser", "pwahelper.exe"},
          {"Browser", "msedge.exe"},
          {"Store package", "Microsoft.MicrosoftEdge.Stable_8wekyb3d8bbwe"},
          {"Service", "edgeupdate"},
          {"Service", "edgeupdatem"},
          {"Shortcut", R"(C:\Users\Public\Desktop\Microsoft Edge.lnk)"}},
         "Edge left: 6 (Browser, Store package, Service, Shortcut)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(end_state_summary({c.left, c.not_looked_at, {}, {}}), c.summary);
    }
}

// Names come from the PC and can be of any length or number; the line never carries one.
TEST(EndStateSummary, StaysWithinWhatThePortalShowsHoweverMuchIsLeft)
{
    std::vector<Leftover> left;
    for (const char* what : {"Browser", "WebView", "Store package", "Run value", "Task", "Service", "Shortcut", "File",
                             "Folder"}) {
        // Nine kinds of 2000 items make the 18000 below. Seven of these names, at 301 characters
        // or more each, would already pass 2048.
        for (int i = 0; i < 2000; ++i)
            left.push_back({what, std::string(300, 'x') + std::to_string(i)});
    }
    const std::string summary = end_state_summary({left, {}, {}, {}});
    EXPECT_EQ(summary,
              "Edge left: 18000 (Browser, WebView, Store package, Run value, Task, Service, Shortcut, File, Folder)");
    EXPECT_LE(summary.size(), 2048u);
}

}  // namespace
}  // namespace vexmoor::test
