/*
 * Runs remove_edge from start to end against a simulated PC and checks what it leaves behind: the
 * entries in the log, the PC's state, the processes started and the outcome it returns. A
 * RecordingLog keeps the calls in order, so a test can tell what was written, when the window was
 * refreshed and where a second run begins. The installer's path and the WebView option reach the
 * run as callbacks, which lets tests see when they are asked or make them fail. Expected entries
 * count one refresh unless a third value says otherwise.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_error.h"
#include "removal/remove_edge.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

using Op = RecordingLog::Op;

const std::string resource_dir = R"(C:\Program Files\Vexmoor)";

// GoogleTest builds a new fixture for every test, so pc and log start empty. Tests that loop over
// cases make their own machine and log instead, because these two would carry one case's state
// into the next.
class RemoveEdge : public testing::Test {
protected:
    void run(bool remove_webview = true)
    {
        remove_edge(pc, log, copies_into(pc, resource_dir), [=] { return remove_webview; });
    }

    SimulatedPc pc;
    RecordingLog log;
};

TEST_F(RemoveEdge, WritesOnlyHeadersAndAbsenceLinesOnAPcWithoutEdge)
{
    // Unticking WebView drops its header and result line together and leaves the other entries as
    // they were. The spacing shifts with it: " Not Found\n\n" followed by "\nRemoving Appx
    // Packages\n" gives two blank lines, while the WebView's " Not Found\n" before the same header
    // gives one.
    const struct {
        bool remove_webview;
        std::vector<Entry> entries;
        std::string text;
    } cases[] = {
        {true,
         {
             {"Removing Edge\n", ""},
             {" Not Found\n\n", "green"},
             {"Removing WebView\n", ""},
             {" Not Found\n", "green"},
             {"\nRemoving Appx Packages\n", ""},
             {"\nRemoving Other\n", ""},
             {"\n\nFinished!\n", "green", 0},
         },
         "Removing Edge\n Not Found\n\nRemoving WebView\n Not Found\n\nRemoving Appx Packages\n\nRemoving Other\n\n\nFinished!\n"},
        {false,
         {
             {"Removing Edge\n", ""},
             {" Not Found\n\n", "green"},
             {"\nRemoving Appx Packages\n", ""},
             {"\nRemoving Other\n", ""},
             {"\n\nFinished!\n", "green", 0},
         },
         "Removing Edge\n Not Found\n\n\nRemoving Appx Packages\n\nRemoving Other\n\n\nFinished!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remove_webview ? "WebView ticked" : "WebView unticked");
        SimulatedPc machine;
        RecordingLog written;

        remove_edge(machine, written, copies_into(machine, resource_dir), [&] { return c.remove_webview; });

        EXPECT_EQ(written.entries(), c.entries);
        EXPECT_EQ(written.text(), c.text);
        // entries() skips define_tag calls, so this also catches a colour defined after the final
        // piece.
        EXPECT_EQ(written.calls().back().op, Op::append) << "no refresh after Finished!";
    }
}

TEST_F(RemoveEdge, ClearsWritesTheFirstHeaderRefreshesThenDefinesTheTwoColours)
{
    run();

    // Copies the first five calls, so the run must record at least that many. They are compared as
    // raw calls because entries() would hide the clear and the colour definitions.
    const std::vector<RecordingLog::Call> start(log.calls().begin(), log.calls().begin() + 5);
    EXPECT_EQ(start, (std::vector<RecordingLog::Call>{
                         {Op::clear, "", ""},
                         {Op::append, "Removing Edge\n", ""},
                         {Op::refresh, "", ""},
                         {Op::define_tag, "green", "#008000"},
                         {Op::define_tag, "red", "#FF0000"},
                     }));
}

TEST_F(RemoveEdge, ReadsTheWebViewOptionOnceAfterTheFirstRefresh)
{
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "ticked at the start" : "unticked at the start");
        SimulatedPc machine;
        RecordingLog written;
        // Gives the WebView stage something to remove, so the folder's fate shows whether the
        // option was obeyed and not merely whether the header was written.
        machine.add_folder(R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application)");
        machine.add_file(browser_installer);
        bool box = ticked;
        std::vector<int> read_at;  // refreshes done when the option was read
        // The user flips the box at every later refresh; the run must not notice.
        written.on_refresh = [&](int refreshes) {
            // Refresh 1 leaves the box alone, so an option read right after it still equals the
            // starting value. From refresh 2 on, a later read could see the opposite.
            if (refreshes >= 2)
                box = !box;
        };

        remove_edge(machine, written, copies_into(machine, resource_dir), [&] {
            read_at.push_back(written.refresh_count());
            return box;
        });

        // One element proves a single read, and its value 1 places that read after the first
        // refresh and before the second. The flips alone could miss a repeated read, since two of
        // them restore the box.
        EXPECT_EQ(read_at, std::vector<int>{1});
        EXPECT_EQ(written.text().find("Removing WebView") != std::string::npos, ticked);
        EXPECT_EQ(machine.exists(R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application)"), !ticked);
    }
}

TEST_F(RemoveEdge, StartsTheInstallerFromTheResourceFolder)
{
    // The same folder with and without a closing backslash: both must give one path with a single
    // separator before setup.exe.
    for (const std::string folder : {R"(C:\Program Files\Vexmoor)", R"(C:\Program Files\Vexmoor\)"}) {
        SimulatedPc machine;
        RecordingLog written;
        machine.add_file(edge_install_marker);
        machine.add_file(browser_installer);

        remove_edge(machine, written, copies_into(machine, folder), [] { return false; });

        // Must be an ASSERT, since calling front() on an empty list is undefined.
        ASSERT_FALSE(machine.children().empty());
        EXPECT_EQ(machine.children().front().argv.front(), R"(C:\Program Files\Vexmoor\setup.exe)");
    }
}

// The installer's folder is made when the run needs it: a failure there is seen as a run that
// began and stopped, not as a button that did nothing.
TEST_F(RemoveEdge, AResourceFolderThatCannotBeMadeEndsTheRunAfterItsFirstHeader)
{
    pc.add_file(edge_install_marker);
    pc.add_file(browser_installer);
    // Stays at -1 if the callback is never asked, which keeps that case apart from being asked
    // before any refresh (0).
    int asked_after_refreshes = -1;

    // Stands in for copies_into and throws. The RunError has to pass through remove_edge to the
    // caller, with no further log entry and no process started.
    EXPECT_THROW(remove_edge(pc, log,
                             [&](const std::string&, const std::string&) -> std::string {
                                 asked_after_refreshes = log.refresh_count();
                                 throw RunError("cannot create the resource folder");
                             },
                             [] { return true; }),
                 RunError);

    EXPECT_EQ(asked_after_refreshes, 1);
    EXPECT_EQ(log.entries(), (std::vector<Entry>{{"Removing Edge\n", ""}}));
    EXPECT_TRUE(pc.children().empty());
}

TEST_F(RemoveEdge, EndsAtAnErrorWithTheLastEntryWrittenAndRunsNormallyTheNextTime)
{
    pc.add_file(edge_install_marker);
    pc.add_file(browser_installer);
    pc.cannot_start("setup.exe");

    EXPECT_THROW(run(), RunError);
    EXPECT_EQ(log.entries(), (std::vector<Entry>{{"Removing Edge\n", ""}}));

    // Puts the default behaviour back for setup.exe, so the second run can succeed on the same PC
    // and log.
    pc.on_program("setup.exe", [](const ProcessRequest& request, SimulatedPc& machine) {
        return machine.default_tool(request);
    });
    // The number of calls so far is also the index of the next run's first call.
    const auto calls_before = log.calls().size();
    run();

    EXPECT_EQ(log.calls()[calls_before].op, Op::clear);
    // Holds the second run's entries alone, because entries() starts afresh at a clear.
    const auto entries = log.entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries.front(), (Entry{"Removing Edge\n", ""}));
    EXPECT_EQ(entries[1], (Entry{" Successfully Removed\n\n", "green"}));
    EXPECT_EQ(entries.back(), (Entry{"\n\nFinished!\n", "green", 0}));
}

// What the run tells its caller beside the log: each failure under its kind, every file it left
// in the run's order, whichever stage left it.
TEST_F(RemoveEdge, GivesItsFailuresByKindAndTheFilesItLeft)
{
    const std::string task_file = R"(C:\Windows\System32\Tasks\MicrosoftEdgeUpdateTaskMachineUA)";
    const std::string shortcut = R"(C:\Users\Bob\Desktop\edge.lnk)";
    const std::string engine_file = R"(C:\Program Files (x86)\Microsoft\EdgeCore\124.0.2478.80\msedge.dll)";
    const struct {
        const char* what;
        std::function<void(SimulatedPc&)> set_up;
        bool browser_failed;
        bool webview_failed;
        // Expected in the order the run meets the files. The last case adds them as engine file,
        // shortcut, task file and expects task file, shortcut, engine file, so the order of adding
        // cannot pass by luck.
        std::vector<std::string> not_removed;
    } cases[] = {
        {"nothing failed", [](SimulatedPc&) {}, false, false, {}},
        {"nothing there to fail",
         [](SimulatedPc& machine) {
             machine.remove_file(edge_install_marker);
             machine.remove_tree(edge_webview_folder);
         },
         false, false, {}},
        {"the browser's uninstall", [](SimulatedPc& machine) { machine.installer.browser_gone_after = std::nullopt; },
         true, false, {}},
        {"the WebView's uninstall", [](SimulatedPc& machine) { machine.installer.removes_webview = false; }, false,
         true, {}},
        {"a file held in each stage that goes on without it",
         [&](SimulatedPc& machine) {
             for (const auto& path : {engine_file, shortcut, task_file}) {
                 machine.add_file(path);
                 machine.hold_open(path);
             }
         },
         false, false, {task_file, shortcut, engine_file}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc machine;
        RecordingLog written;
        machine.add_file(edge_install_marker);
        machine.add_file(browser_installer);
        machine.add_folder(edge_webview_folder);
        // Comes after the shared set-up because some cases take away or change what it put there.
        c.set_up(machine);

        const auto outcome = remove_edge(machine, written, copies_into(machine, resource_dir), [] { return true; });

        EXPECT_EQ(outcome.browser_uninstall_failed, c.browser_failed);
        EXPECT_EQ(outcome.webview_uninstall_failed, c.webview_failed);
        // Held files are listed here without counting as a failed uninstall: the last case expects
        // both flags false.
        EXPECT_EQ(outcome.not_removed, c.not_removed);
    }
}

// Every stage has work here, so each writes lines of its own: the log pins the stages' order.
TEST_F(RemoveEdge, RunsEveryStageInItsPlaceOnAPcWhereEachHasWork)
{
    const std::string package = "Microsoft.MicrosoftEdge.Stable_120.0.2210.91_neutral__8wekyb3d8bbwe";
    pc.add_file(edge_install_marker);
    pc.add_file(browser_installer);
    pc.add_file(R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application\msedgewebview2.exe)");
    pc.add_appx_package(package);
    pc.add_user_key(R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)", {"MicrosoftEdgeAutoLaunch_0F1E"});
    pc.add_task(R"(\MicrosoftEdgeUpdateTaskMachineCore)");
    pc.add_service("edgeupdate");
    pc.add_file(R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Microsoft Edge.lnk)");
    pc.add_file(R"(C:\Windows\System32\MicrosoftEdgeCP.exe)");
    pc.add_folder(R"(C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)");

    run();

    // Compares the whole text, so a missing, extra or swapped line fails. The Edge and EdgeWebView
    // folders are still listed near the end although both uninstalls succeeded, as their removal
    // belongs to the later stage.
    EXPECT_EQ(log.text(), "Removing Edge\n Successfully Removed\n\n"
                          "Removing WebView\n Successfully Removed\n\n"
                          "\nRemoving Appx Packages\n " + package + "\n"
                          "\nRemoving Other\n"
                          " Key: MicrosoftEdgeAutoLaunch_0F1E\n"
                          " Task: \\MicrosoftEdgeUpdateTaskMachineCore\n"
                          " Service: edgeupdate\n"
                          " File: C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Microsoft Edge.lnk\n"
                          " File: C:\\Windows\\System32\\MicrosoftEdgeCP.exe\n"
                          " Folder: C:\\Windows\\SystemApps\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\n"
                          " Folder: C:\\Program Files (x86)\\Microsoft\\Edge\n"
                          " Folder: C:\\Program Files (x86)\\Microsoft\\EdgeWebView\n"
                          "\n\nFinished!\n");
}

TEST_F(RemoveEdge, StartsEveryRunFromAnEmptyLog)
{
    run();
    // A copy, so the second run's clear cannot change it. Nothing was put on this PC to remove, so
    // both runs should write the same entries with the same refreshes.
    const auto first = log.entries();
    const auto calls_before = log.calls().size();

    run();

    EXPECT_EQ(log.calls()[calls_before].op, Op::clear);
    EXPECT_EQ(log.entries(), first);
}

}  // namespace
}  // namespace vexmoor::test
