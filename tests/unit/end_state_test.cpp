#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/unattended/unattended_run.h"
#include "removal/end_state.h"
#include "removal/finding.h"
#include "removal/stages.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

// The path carries no hive: add_user_key puts it under the current user, add_hive_key under a
// given user's hive, and the log writes HKCU or HKU in front.
const std::string run_key = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
const std::string package = "Microsoft.MicrosoftEdge.Stable_120.0.2210.91_neutral__8wekyb3d8bbwe";
const std::string system_app_folder = R"(C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)";
const std::string start_menu_shortcut = R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Microsoft Edge.lnk)";

// Something of every kind a run removes, each where the run finds it.
void install_edge(SimulatedPc& pc)
{
    pc.add_file(edge_install_marker);
    pc.add_file(browser_installer);
    pc.add_file(R"(C:\Program Files (x86)\Microsoft\EdgeUpdate\MicrosoftEdgeUpdate.exe)");
    pc.add_file(R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application\msedgewebview2.exe)");
    pc.add_appx_package(package);
    // The second value is not Edge's and must stay out of the leftovers, so a match that is too
    // wide fails the tests.
    pc.add_user_key(run_key, {"MicrosoftEdgeAutoLaunch_0F1E", "OneDrive"});
    pc.add_task(R"(\MicrosoftEdgeUpdateTaskMachineCore)");
    pc.add_service("edgeupdate");
    pc.add_service("EdgeUpdateM");  // service names go without regard to case
    pc.add_file(R"(C:\Users\Alice\Desktop\Microsoft Edge.lnk)");
    pc.add_file(start_menu_shortcut);
    pc.add_file(R"(C:\Windows\System32\MicrosoftEdgeCP.exe)");
    pc.add_folder(system_app_folder);
}

struct Outcome {
    int code;
    std::string text;
};

template <typename Run>
Outcome run_with_log(Run run)
{
    // Declared before the log because the log's callback writes into it by reference. Pieces are
    // joined as they arrive, so tests compare whole texts however they were cut.
    std::string text;
    PlainTextLog log([&](std::string_view piece) { text += piece; });
    const int code = run(log);
    return {code, text};
}

// What the log holds after its "Finished!" line.
std::string after_finished(const std::string& text)
{
    const std::string finished = "Finished!\r\n";
    const auto at = text.find(finished);
    // Without the line the whole log comes back behind a prefix that no expected text has, so the
    // comparison fails and prints what was logged.
    return at == std::string::npos ? "(no Finished!) " + text : text.substr(at + finished.size());
}

TEST(EndState, AQuietRunEndsWithWhatThePcHoldsAtTheEndNotWithWhatAStepReported)
{
    const std::string nothing_left = "\r\nNothing of Edge is left on this PC.\r\n";
    const std::string updater_kept_for_webview =
        "Kept:\r\n"
        " Folder: C:\\Program Files (x86)\\Microsoft\\EdgeUpdate (the WebView stays)\r\n"
        " Service: edgeupdate (the WebView stays)\r\n"
        " Service: EdgeUpdateM (the WebView stays)\r\n"
        " Task: \\MicrosoftEdgeUpdateTaskMachineCore (the WebView stays)\r\n";
    const struct {
        const char* what;
        std::function<void(SimulatedPc&)> set_up;
        bool remove_webview;
        int code;
        std::string end_state;  // after "Finished!"
    } cases[] = {
        {"nothing left", [](SimulatedPc&) {}, true, exit_code::success, nothing_left},
        {"the browser's marker left: the installer removes nothing",
         [](SimulatedPc& pc) { pc.installer.browser_gone_after = std::nullopt; }, true, exit_code::step_failed,
         "\r\nLeft on this PC:\r\n"
         " Browser: C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\pwahelper.exe\r\n"},
        // " Uninstall Failed!" is written at 6 seconds; the updater's turn gives the installer time.
        {"the marker gone only after 6 seconds", [](SimulatedPc& pc) { pc.installer.browser_gone_after = 8; },
         true, exit_code::success, nothing_left},
        {"the browser's executable left beside a gone marker: it goes with the Edge folder",
         [](SimulatedPc& pc) { pc.add_file(R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)"); },
         true, exit_code::success, nothing_left},
        {"a file in a leftover folder held open",
         [](SimulatedPc& pc) {
             pc.add_file(R"(C:\Program Files (x86)\Microsoft\EdgeCore\124.0.2478.80\msedge.dll)");
             pc.hold_open(R"(C:\Program Files (x86)\Microsoft\EdgeCore\124.0.2478.80\msedge.dll)");
         },
         true, exit_code::step_failed,
         "\r\nLeft on this PC:\r\n"
         " Folder: C:\\Program Files (x86)\\Microsoft\\EdgeCore\r\n"
         " File: C:\\Program Files (x86)\\Microsoft\\EdgeCore\\124.0.2478.80\\msedge.dll\r\n"},
        // What stays with it is named apart, and counts for nothing.
        {"the WebView left by its installer", [](SimulatedPc& pc) { pc.installer.removes_webview = false; }, true,
         exit_code::step_failed,
         "\r\nLeft on this PC:\r\n WebView: C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\r\n" +
             updater_kept_for_webview},
        {"the WebView present under /keepwebview: not counted", [](SimulatedPc&) {}, false, exit_code::success,
         nothing_left + "Kept:\r\n Folder: C:\\Program Files (x86)\\Microsoft\\EdgeWebView (the WebView stays)\r\n" +
             updater_kept_for_webview.substr(std::string("Kept:\r\n").size())},
        // The query still lists it after both removal commands, as when Remove-AppxPackage keeps one.
        {"a package left", [](SimulatedPc& pc) { pc.set_package_query({package + "\r\n", 0}); }, true,
         exit_code::step_failed, "\r\nLeft on this PC:\r\n Store package: " + package + "\r\n"},
        // Its file is named by the task's line.
        {"a task left with its file",
         [](SimulatedPc& pc) {
             pc.set_task_listing({"\"TaskName\",\"Next Run Time\",\"Status\"\r\n"
                                  "\"\\MicrosoftEdgeUpdateTaskMachineUA\",\"N/A\",\"Ready\"\r\n",
                                  0});
             pc.add_file(R"(C:\Windows\System32\Tasks\MicrosoftEdgeUpdateTaskMachineUA)");
             pc.hold_open(R"(C:\Windows\System32\Tasks\MicrosoftEdgeUpdateTaskMachineUA)");
         },
         true, exit_code::step_failed, "\r\nLeft on this PC:\r\n Task: \\MicrosoftEdgeUpdateTaskMachineUA\r\n"},
        {"a Run value left", [](SimulatedPc& pc) { pc.cannot_delete_value(run_key, "MicrosoftEdgeAutoLaunch_0F1E"); },
         true, exit_code::step_failed,
         "\r\nLeft on this PC:\r\n"
         " Run value: HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\MicrosoftEdgeAutoLaunch_0F1E\r\n"},
        // A name that a user chose must not forge the end state's lines.
        {"a Run value left whose name breaks a line",
         [](SimulatedPc& pc) {
             const std::string forged = "MicrosoftEdge\r\nNothing of Edge is left on this PC.";
             pc.add_user_key(run_key, {forged});
             pc.cannot_delete_value(run_key, forged);
         },
         true, exit_code::step_failed,
         "\r\nLeft on this PC:\r\n"
         " Run value: HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\MicrosoftEdge<U+000D><U+000A>Nothing of Edge is "
         "left on this PC.\r\n"},
        {"a service left",
         [](SimulatedPc& pc) {
             pc.on_program("sc.exe", [](const ProcessRequest&, SimulatedPc&) { return ProcessResult{5, {}, {}}; });
             pc.on_program("reg.exe", [](const ProcessRequest&, SimulatedPc&) { return ProcessResult{1, {}, {}}; });
         },
         true, exit_code::step_failed, "\r\nLeft on this PC:\r\n Service: edgeupdate\r\n Service: EdgeUpdateM\r\n"},
        {"a system app folder left", [](SimulatedPc& pc) { pc.cannot_take_ownership(system_app_folder); }, true,
         exit_code::step_failed, "\r\nLeft on this PC:\r\n Folder: " + system_app_folder + "\r\n"},
        // The run passes a Desktop that is a link by; what lies behind it is no leftover of the run.
        {"a shortcut behind a Desktop that is a link: not counted",
         [](SimulatedPc& pc) {
             pc.add_file(R"(C:\Elsewhere\edge.lnk)");
             pc.add_junction(R"(C:\Users\mallory\Desktop)", R"(C:\Elsewhere)");
         },
         true, exit_code::success, nothing_left},
        {"a link in the Start Menu shortcut's place: not counted",
         [](SimulatedPc& pc) {
             pc.move(start_menu_shortcut, R"(C:\Elsewhere.lnk)");
             pc.add_link(start_menu_shortcut, R"(C:\Elsewhere.lnk)");
         },
         true, exit_code::success, nothing_left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        install_edge(pc);
        c.set_up(pc);

        const auto outcome = run_with_log([&](PlainTextLog& log) {
            return run_unattended(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"),
                                  c.remove_webview);
        });

        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(after_finished(outcome.text), c.end_state + "Disk space freed: 0.0 MB\r\n");
    }
}

// A leftover folder that holds a few files names them: after a run, those are what some program
// held. One that holds more is named alone, however many more.
TEST(EndState, NamesALeftoverFoldersFilesOnlyWhenItHoldsThreeOrFewer)
{
    const std::string edge_core = R"(C:\Program Files (x86)\Microsoft\EdgeCore)";
    const std::vector<std::string> files = {
        edge_core + R"(\124.0.2478.80\msedge.dll)", edge_core + R"(\124.0.2478.80\msedge_elf.dll)",
        edge_core + R"(\Optimized\msedge.dll)",     edge_core + R"(\Zz\icudtl.dat)",
        edge_core + R"(\Zz\resources.pak)",
    };
    for (const std::size_t count : {1u, 3u, 4u, 5u}) {
        SCOPED_TRACE(std::to_string(count) + " files");
        SimulatedPc pc;
        std::vector<Leftover> left = {{"Folder", edge_core}};
        for (std::size_t i = 0; i < count; ++i) {
            pc.add_file(files[i]);
            if (count <= 3)
                left.push_back({"File", files[i]});
        }

        EXPECT_EQ(edge_left(pc, true).left, left);
    }
}

// Beside what the browser's own stages leave: the updater's data, the Active Setup entry, the
// task files, the data file and the keys, each under its own kind, as the log shows it.
TEST(EndState, NamesWhatTheLaterStagesRemoveEachUnderItsKind)
{
    // Starts without install_edge, so the list holds just what the next five lines cause, which is
    // six entries.
    SimulatedPc pc;
    // The entry names the EdgeUpdate folder above, not this inner one.
    pc.add_folder(R"(C:\ProgramData\Microsoft\EdgeUpdate\Log)");
    pc.add_machine_key(R"(SOFTWARE\Microsoft\Active Setup\Installed Components\{9459C573-B17A-45AE-9F64-1857B5D58CEE})");
    // No task is registered here, so the file is listed as a File; the kind Task is for names from
    // the task listing.
    pc.add_file(R"(C:\Windows\System32\Tasks\MicrosoftEdgeUpdateTaskMachineUA)");
    // Causes two entries: the file itself and, at the very end of the list, the Edge folder that
    // holds it. The comparison includes the order.
    pc.add_file(R"(C:\Program Files (x86)\Microsoft\Edge\Edge.dat)");
    pc.add_machine_key(R"(SOFTWARE\WOW6432Node\Microsoft\Edge)");

    EXPECT_EQ(edge_left(pc, true).left,
              (std::vector<Leftover>{
                  {"Folder", R"(C:\ProgramData\Microsoft\EdgeUpdate)"},
                  {"Key", R"(HKLM\SOFTWARE\Microsoft\Active Setup\Installed Components\{9459C573-B17A-45AE-9F64-1857B5D58CEE})"},
                  {"File", R"(C:\Windows\System32\Tasks\MicrosoftEdgeUpdateTaskMachineUA)"},
                  {"File", R"(C:\Program Files (x86)\Microsoft\Edge\Edge.dat)"},
                  {"Key", R"(HKLM\SOFTWARE\WOW6432Node\Microsoft\Edge)"},
                  {"Folder", R"(C:\Program Files (x86)\Microsoft\Edge)"},
              }));
}

TEST(EndState, TheCheckAloneListsWhatThePcHoldsAndStartsNothingButTheTwoQueries)
{
    SimulatedPc pc;
    install_edge(pc);
    // Lies inside a folder whose own name does not match, so a look that read just the top level
    // of SystemApps would miss it.
    pc.add_folder(R"(C:\Windows\SystemApps\Contoso.Shell\Microsoft.MicrosoftEdge.Nested)");
    // Reported below as edge.lnk: the name matches without regard to case, and the log shows the
    // name searched for, not the spelling on disk.
    pc.add_file(R"(C:\Users\bob\Desktop\EDGE.LNK)");
    // No WebView: with one, Edge Update's tasks and services would be its own.
    pc.remove_tree(R"(C:\Program Files (x86)\Microsoft\EdgeWebView)");
    // Drops whatever the set-up wrote, since the last loop accepts just entries that begin with
    // "run ".
    pc.journal().clear();

    const auto outcome = run_with_log([&](PlainTextLog& log) { return check_unattended(pc, log, true); });

    EXPECT_EQ(outcome.code, exit_code::step_failed);
    // The total of 12 is one browser, package, Run value, task and file, two services, two folders
    // and three shortcuts. The Edge and EdgeUpdate folders that install_edge made have no line of
    // their own here. The summary comes last, after the disk space.
    EXPECT_EQ(outcome.text, "Left on this PC:\r\n"
                            " Browser: C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\pwahelper.exe\r\n"
                            " Store package: " + package + "\r\n"
                            " Run value: HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\MicrosoftEdgeAutoLaunch_0F1E\r\n"
                            " Task: \\MicrosoftEdgeUpdateTaskMachineCore\r\n"
                            " Service: edgeupdate\r\n"
                            " Service: EdgeUpdateM\r\n"
                            " Shortcut: C:\\Users\\Alice\\Desktop\\Microsoft Edge.lnk\r\n"
                            " Shortcut: C:\\Users\\bob\\Desktop\\edge.lnk\r\n"
                            " Shortcut: C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Microsoft Edge.lnk\r\n"
                            " File: C:\\Windows\\System32\\MicrosoftEdgeCP.exe\r\n"
                            " Folder: " + system_app_folder + "\r\n"
                            " Folder: C:\\Windows\\SystemApps\\Contoso.Shell\\Microsoft.MicrosoftEdge.Nested\r\n"
                            "Disk space Edge's folders take: 0.0 MB\r\n"
                            "Edge left: 12 (Browser, Store package, Run value, Task, Service, Shortcut, File, Folder)\r\n");
    // Only the two queries ran, hidden; nothing was created, deleted, removed or paused for.
    const std::string powershell = R"(C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe)";
    // Asserted because the next lines index the vector. The package query comes first, and of its
    // arguments just the program is fixed.
    ASSERT_EQ(pc.children().size(), 2u);
    EXPECT_EQ(pc.children()[0].argv.front(), powershell);
    EXPECT_EQ(pc.children()[1].argv, (std::vector<std::string>{R"(C:\Windows\System32\schtasks.exe)", "/query",
                                                                "/fo", "csv"}));
    for (const auto& child : pc.children())
        EXPECT_TRUE(child.hidden);
    for (const auto& entry : pc.journal())
        EXPECT_TRUE(entry.starts_with("run ")) << entry;
}

// What it keeps for a WebView that stays is told from the same two queries.
TEST(EndState, WhatItKeepsIsToldFromTheSameTwoQueries)
{
    SimulatedPc pc;
    install_edge(pc);
    pc.journal().clear();

    const auto outcome = run_with_log([&](PlainTextLog& log) { return check_unattended(pc, log, false); });

    EXPECT_NE(outcome.text.find("Kept:\r\n"), std::string::npos);
    EXPECT_NE(outcome.text.find(" Task: \\MicrosoftEdgeUpdateTaskMachineCore (the WebView stays)\r\n"), std::string::npos);
    EXPECT_EQ(pc.children().size(), 2u);
}

// A task is named by its listed name, and its file (which the walk finds) only when no listed
// name is the file's path, letter case aside: the listing spells names its own way. While the
// WebView stays the updater's tasks and files are kept, and named apart; the browser's never are.
TEST(EndState, NamesEachTaskOnceAndKeepsOnlyTheUpdatersWhileTheWebViewStays)
{
    const std::string tasks = R"(C:\Windows\System32\Tasks)";
    const std::string webview_stays = "the WebView stays";
    const struct {
        const char* what;
        bool webview_stays;
        std::vector<Leftover> left;
        std::vector<Kept> kept;
    } cases[] = {
        {"the WebView gone", false,
         {{"Task", R"(\MicrosoftEdgeUpdateTaskMachineCORE)"},
          {"Task", R"(\Microsoft\Edge\MicrosoftEdgeSync)"},
          {"File", tasks + R"(\MicrosoftEdgeUpdateTaskMachineUA)"}},
         {}},
        {"the WebView kept", true,
         {{"Task", R"(\Microsoft\Edge\MicrosoftEdgeSync)"}},
         {{"Folder", R"(C:\Program Files (x86)\Microsoft\EdgeWebView)", webview_stays},
          {"Task", R"(\MicrosoftEdgeUpdateTaskMachineCORE)", webview_stays},
          {"File", tasks + R"(\MicrosoftEdgeUpdateTaskMachineUA)", webview_stays}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        pc.add_file(tasks + R"(\MicrosoftEdgeUpdateTaskMachineCore)");
        pc.add_task(R"(\MicrosoftEdgeUpdateTaskMachineCORE)");
        pc.add_task(R"(\Microsoft\Edge\MicrosoftEdgeSync)");
        pc.add_file(tasks + R"(\MicrosoftEdgeUpdateTaskMachineUA)");
        if (c.webview_stays)
            pc.add_folder(R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application)");

        const auto found = edge_left(pc, !c.webview_stays);

        EXPECT_EQ(found.left, c.left);
        EXPECT_EQ(found.kept, c.kept);
    }
}

// The browser is there while its install marker or its own program is: either alone names it.
TEST(EndState, NamesTheBrowserByItsMarkerAndByItsProgram)
{
    const std::string application = R"(C:\Program Files (x86)\Microsoft\Edge\Application)";
    for (const char* name : {"pwahelper.exe", "msedge.exe"}) {
        SCOPED_TRACE(name);
        SimulatedPc pc;
        pc.add_file(application + "\\" + name);

        const auto left = edge_left(pc, true).left;

        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left.front(), (Leftover{"Browser", application + "\\" + name}));
    }
}

TEST(EndState, AsSystemTheCheckLooksAtEveryLoggedOnUsersRunValues)
{
    SimulatedPc pc;
    // The SID of the Local System account. Its own HKCU is not that of a logged-on user, so the
    // look has to go through the hives under HKEY_USERS.
    pc.set_account_sid("S-1-5-18");
    // Does not begin with S-1-5-21, so a look that picked users by that beginning would miss this
    // one.
    const std::string user = "S-1-12-1-3346549452-1073851932-2530347194-3914282510";
    pc.add_hive(".DEFAULT");
    pc.add_hive(user);
    pc.add_hive(user + "_Classes");
    // The second value begins with the same word in lower case and is not counted, so the total is
    // 1: unlike shortcut names, these are matched with regard to case.
    pc.add_hive_key(user, run_key, {"MicrosoftEdgeAutoLaunch_7A", "microsoftedge_lower"});

    const auto outcome = run_with_log([&](PlainTextLog& log) { return check_unattended(pc, log, true); });

    EXPECT_EQ(outcome.code, exit_code::step_failed);
    EXPECT_EQ(outcome.text, "Left on this PC:\r\n Run value: HKU\\" + user +
                                "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\MicrosoftEdgeAutoLaunch_7A\r\n"
                                "Disk space Edge's folders take: 0.0 MB\r\n"
                                "Edge left: 1 (Run value)\r\n");
}

// A Run key that is there but cannot be opened, or whose values cannot be read, is a place the
// look did not see: it is named with why, the sentence about what is left speaks only of what
// was seen, and the code is that of what was seen. A key that is not there was seen empty.
TEST(EndState, NamesEachRunKeyItCouldNotLookAtAndSaysNothingLeftOnlyOfWhatItSaw)
{
    const std::string user = "S-1-5-21-1004336348-1177238915-682003330-1002";
    const std::string hkcu_run = R"(HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
    const std::string hku_run = R"(HKU\)" + user + R"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
    const struct {
        const char* what;
        std::function<void(SimulatedPc&)> pc;
        int code;
        std::string text;
        const char* summary;
    } cases[] = {
        {"a logged-on user's key that cannot be opened, as SYSTEM",
         [&](SimulatedPc& pc) {
             pc.set_account_sid("S-1-5-18");
             pc.add_hive(user);
             pc.add_hive_key(user, run_key, {"MicrosoftEdgeAutoLaunch_7A"});
             pc.cannot_open_key(run_key, user);
         },
         exit_code::success,
         "Nothing of Edge is left in the places looked at.\r\n"
         "Not looked at:\r\n " + hku_run + ": cannot open registry key HKEY_USERS\\" + user + "\\" + run_key +
             ": Access is denied.\r\n",
         "No Edge left in the places looked at (1 not looked at)"},
        {"a value that cannot be read, beside what is left",
         [&](SimulatedPc& pc) {
             pc.add_file(edge_install_marker);
             pc.add_user_key(run_key, {"OneDrive", "MicrosoftEdgeAutoLaunch_0F1E"});
             pc.cannot_read_value(run_key, "OneDrive");
         },
         exit_code::step_failed,
         "Left on this PC:\r\n Browser: " + std::string(edge_install_marker) + "\r\n"
         "Not looked at:\r\n " + hkcu_run + ": RegEnumValueW OneDrive: Access is denied.\r\n",
         "Edge left: 1 (Browser)"},
        {"no Run key at all", [](SimulatedPc&) {}, exit_code::success, "Nothing of Edge is left on this PC.\r\n",
         "No Edge left"},
        // Which of its engines a program still runs from cannot be told: none of it goes, or counts.
        {"EdgeCore that cannot be listed",
         [](SimulatedPc& pc) {
             pc.add_file(R"(C:\Program Files (x86)\Microsoft\EdgeCore\124.0.2478.80\msedge.dll)", 390u << 20);
             pc.cannot_list(R"(C:\Program Files (x86)\Microsoft\EdgeCore)");
         },
         exit_code::success,
         "Nothing of Edge is left in the places looked at.\r\n"
         "Not looked at:\r\n C:\\Program Files (x86)\\Microsoft\\EdgeCore: FindFirstFileW C:\\Program Files "
         "(x86)\\Microsoft\\EdgeCore: Access is denied.\r\n",
         "No Edge left in the places looked at (1 not looked at)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        c.pc(pc);

        const auto outcome = run_with_log([&](PlainTextLog& log) { return check_unattended(pc, log, true); });

        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.text, c.text + "Disk space Edge's folders take: 0.0 MB\r\n" + c.summary + "\r\n");
    }
}

// A user's program may hold C:\Users open sharing nothing: the look names it and goes on.
TEST(EndState, TheCheckNamesAProfilesFolderItCannotListAndLooksAtTheRest)
{
    SimulatedPc pc;
    pc.cannot_list(R"(C:\Users)");
    pc.add_file(start_menu_shortcut);

    const auto outcome = run_with_log([&](PlainTextLog& log) { return check_unattended(pc, log, true); });

    EXPECT_EQ(outcome.code, exit_code::step_failed);
    EXPECT_EQ(outcome.text, "Left on this PC:\r\n Shortcut: " + std::string(start_menu_shortcut) +
                                "\r\nNot looked at:\r\n C:\\Users: FindFirstFileW C:\\Users: Access is denied.\r\n"
                                "Disk space Edge's folders take: 0.0 MB\r\nEdge left: 1 (Shortcut)\r\n");
}

TEST(EndState, ALookThatCannotBeFinishedEndsWithTwoAndSaysWhyLast)
{
    for (const bool after_a_run : {true, false}) {
        SCOPED_TRACE(after_a_run ? "after a run" : "the check alone");
        SimulatedPc pc;
        // The look's task listing, and only that one, cannot be read.
        int queries = 0;
        // Has the simulated PC refuse to decode these bytes, which the schtasks.exe handler below
        // returns as the listing.
        pc.cannot_decode("\x81\x8d");
        pc.on_program("schtasks.exe", [&](const ProcessRequest& request, SimulatedPc& machine) {
            // A run lists the tasks once for its own removal before the look does, so the look's
            // query is the second there and the first in the check alone. Other queries get the
            // usual answer, so the run itself is not disturbed.
            if (++queries == (after_a_run ? 2 : 1))
                return ProcessResult{0, "\x81\x8d", {}};
            return machine.default_tool(request);
        });
        // A red line before the look does not make a look that could not finish count as one that did.
        const std::string held = R"(C:\Windows\System32\Tasks\MicrosoftEdgeUpdateTaskUser)";
        pc.add_file(held);
        // In the run this causes a " Not removed:" line, which would mean step_failed; ended_early
        // has to win over it.
        pc.hold_open(held);

        const auto outcome = run_with_log([&](PlainTextLog& log) {
            if (!after_a_run)
                return check_unattended(pc, log, true);
            return run_unattended(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), true);
        });

        EXPECT_EQ(outcome.code, exit_code::ended_early);
        // The reason must be the very end of the log, so neither the disk-space line nor the
        // summary may follow it.
        EXPECT_TRUE(outcome.text.ends_with(
            "Cannot tell what is left: the scheduled-task listing cannot be read in the ANSI code page\r\n"))
            << outcome.text;
        EXPECT_EQ(outcome.text.find("Left on this PC:"), std::string::npos);
        // Comparing the search with after_a_run checks both ways: the line must be there after a
        // run and absent from the check, which removes nothing.
        EXPECT_EQ(outcome.text.find("Finished!") != std::string::npos, after_a_run);
        EXPECT_EQ(outcome.text.find(" Not removed: " + held) != std::string::npos, after_a_run);
    }
}

}  // namespace
}  // namespace vexmoor::test
