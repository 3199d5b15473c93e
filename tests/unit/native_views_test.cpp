/*
 * Checks native_path, which swaps the system folder at the start of a path for the folder that
 * leads a 32-bit process to the real one. Under WOW64, Windows redirects System32 to SysWOW64, and
 * Sysnative is the way round that.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/native_views.h"

namespace vexmoor {
namespace {

const SystemViews wow64{R"(C:\windows\system32)", R"(C:\windows\Sysnative)"};
const SystemViews one_view{R"(C:\Windows\system32)", ""};

struct Case {
    const char* path;
    const char* under_wow64;
};

TEST(NativePath, LeadsPathsInsideTheSystemFolderToTheNativeViewUnderWow64)
{
    const Case cases[] = {
        // The run names the folder in its own letter case.
        {R"(C:\Windows\System32\Tasks\MicrosoftEdgeUpdateTaskMachineCore)",
         R"(C:\windows\Sysnative\Tasks\MicrosoftEdgeUpdateTaskMachineCore)"},
        {R"(C:\WINDOWS\SYSTEM32\MicrosoftEdgeCP.exe)", R"(C:\windows\Sysnative\MicrosoftEdgeCP.exe)"},
        {R"(C:\Windows\System32)", R"(C:\windows\Sysnative)"},
        {R"(C:\Windows\System32\)", R"(C:\windows\Sysnative\)"},
        // Only the folder itself, not a sibling that starts with its name.
        {R"(C:\Windows\System32x\file)", R"(C:\Windows\System32x\file)"},
        {R"(C:\Windows\System3)", R"(C:\Windows\System3)"},
        {R"(C:\Windows\SysWOW64\MicrosoftEdgeCP.exe)", R"(C:\Windows\SysWOW64\MicrosoftEdgeCP.exe)"},
        {R"(C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)",
         R"(C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)"},
        {R"(C:\ProgramData\Microsoft\Windows\System32\x)", R"(C:\ProgramData\Microsoft\Windows\System32\x)"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The swapped part takes the spelling of the views, while the rest of the path keeps its
        // own: WINDOWS\SYSTEM32 becomes windows\Sysnative.
        EXPECT_EQ(native_path(wow64, c.path), c.under_wow64);
        // With these views the same path must come back unchanged, letter case included.
        EXPECT_EQ(native_path(one_view, c.path), c.path);
    }
}

TEST(NativePath, AcceptsASystemFolderGivenWithATrailingBackslash)
{
    // The backslash at the end must neither stop the match nor upset the join: exactly one stands
    // before Tasks.
    const SystemViews views{R"(C:\Windows\System32\)", R"(C:\Windows\Sysnative)"};
    EXPECT_EQ(native_path(views, R"(C:\Windows\System32\Tasks)"), R"(C:\Windows\Sysnative\Tasks)");
}

}  // namespace
}  // namespace vexmoor
