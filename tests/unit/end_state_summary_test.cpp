/*
 * Checks the one-line summary that end_state_summary makes from a list of leftovers: the number of
 * items, then their kinds in brackets, or a fixed sentence when the list is empty. One test fixes
 * the wording for small lists, the other the length for a very large one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "removal/end_state_summary.h"

namespace vexmoor::test {
namespace {

TEST(EndStateSummary, CountsTheItemsAndNamesEachKindOnceInTheListsOrder)
{
    // The number counts items while the brackets list kinds: in the last case six leftovers, two
    // of them browsers and two services, give 6 but four kinds.
    const struct {
        std::vector<Leftover> left;
        const char* summary;
    } cases[] = {
        {{}, "No Edge left"},
        {{{"Service", "edgeupdate"}}, "Edge left: 1 (Service)"},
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
        EXPECT_EQ(end_state_summary(c.left), c.summary);
    }
}

// Names come from the PC and can be of any length or number; the line never carries one.
TEST(EndStateSummary, StaysWithinWhatThePortalShowsHoweverMuchIsLeft)
{
    std::vector<Leftover> left;
    for (const char* what : {"Browser", "WebView", "Store package", "Run value", "Task", "Service", "Shortcut", "File",
                             "Folder"}) {
        for (int i = 0; i < 2000; ++i)
            left.push_back({what, std::string(300, 'x') + std::to_string(i)});
    }
    // Nine kinds times 2000 items is 18000, and with none of the long names in it the line is just
    // 100 characters.
    const std::string summary = end_state_summary(left);
    EXPECT_EQ(summary,
              "Edge left: 18000 (Browser, WebView, Store package, Run value, Task, Service, Shortcut, File, Folder)");
    EXPECT_LE(summary.size(), 2048u);
}

}  // namespace
}  // namespace vexmoor::test
