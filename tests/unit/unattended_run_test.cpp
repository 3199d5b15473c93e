#include <gtest/gtest.h>

#include <string>

#include "app/unattended/unattended_run.h"
#include "platform/run_error.h"
#include "removal/remove_edge.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

// The window's log text for the same PC, line breaks as CR LF.
std::string window_text_of(SimulatedPc& pc, bool remove_webview)
{
    RecordingLog log;
    try {
        remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [=] { return remove_webview; });
    } catch (const RunError&) {
    }
    std::string crlf;
    for (const char c : log.text()) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

struct Outcome {
    int code;
    std::string text;
};

Outcome run_quietly(SimulatedPc& pc, bool remove_webview = true)
{
    std::string text;
    PlainTextLog log([&](std::string_view piece) { text += piece; });
    const int code = run_unattended(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), remove_webview);
    return {code, text};
}

void install_edge(SimulatedPc& pc)
{
    pc.add_file(edge_install_marker);
    pc.add_file(browser_installer);
    pc.add_file(R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application\msedgewebview2.exe)");
    pc.add_appx_package("Microsoft.MicrosoftEdge.Stable_120.0.2210.91_neutral__8wekyb3d8bbwe");
}

TEST(UnattendedRun, WritesTheWindowsLogTextWithCrLfAndEndsWithZero)
{
    for (const bool remove_webview : {true, false}) {
        SCOPED_TRACE(remove_webview ? "WebView removed" : "WebView kept");
        SimulatedPc pc;
        SimulatedPc twin;
        install_edge(pc);
        install_edge(twin);

        const auto outcome = run_quietly(pc, remove_webview);

        EXPECT_EQ(outcome.code, exit_code::success);
        // Then what is left, after a line of its own.
        const std::string kept =
            remove_webview ? "" : "Kept:\r\n Folder: C:\\Program Files (x86)\\Microsoft\\EdgeWebView (the WebView stays)\r\n";
        EXPECT_EQ(outcome.text, window_text_of(twin, remove_webview) + "\r\nNothing of Edge is left on this PC.\r\n" +
                                    kept + "Disk space freed: 0.0 MB\r\n");
        EXPECT_NE(outcome.text.find("\r\n\r\n\r\nFinished!\r\n"), std::string::npos);
    }
}

TEST(UnattendedRun, EndsWithOneWhenAnUninstallLeftTheBrowserKeepingTheFailureLine)
{
    SimulatedPc pc;
    install_edge(pc);
    pc.installer.browser_gone_after = std::nullopt;

    const auto outcome = run_quietly(pc);

    EXPECT_EQ(outcome.code, exit_code::step_failed);
    EXPECT_NE(outcome.text.find("Removing Edge\r\n Uninstall Failed!\r\n"), std::string::npos);
    EXPECT_NE(outcome.text.find("Finished!"), std::string::npos);
}

// A file a user holds open where users write is left, and the run goes to its end: something
// was left, so a deployment tool hears of it.
TEST(UnattendedRun, EndsWithOneWhenAFileWasLeftWithItsLineInTheLog)
{
    SimulatedPc pc;
    install_edge(pc);
    const std::string task_file = R"(C:\Windows\System32\Tasks\MicrosoftEdgeUpdateTaskMachineUA)";
    pc.add_file(task_file);
    pc.hold_open(task_file);

    const auto outcome = run_quietly(pc);

    EXPECT_EQ(outcome.code, exit_code::step_failed);
    EXPECT_NE(outcome.text.find("Removing Other\r\n Not removed: " + task_file + "\r\n"), std::string::npos)
        << outcome.text;
    EXPECT_NE(outcome.text.find("\r\n\r\n\r\nFinished!\r\n"), std::string::npos);
}

// The code is the run's own account of what it left, not the look's: a program that held a file
// and then took it away itself leaves nothing to see, yet the run did not remove it.
TEST(UnattendedRun, EndsWithOneForAFileTheRunLeftThoughTheLookNoLongerFindsIt)
{
    SimulatedPc pc;
    install_edge(pc);
    const std::string task_file = R"(C:\Windows\System32\Tasks\MicrosoftEdgeUpdateTaskMachineUA)";
    pc.add_file(task_file);
    pc.hold_open(task_file);
    pc.add_folder(R"(C:\Elsewhere)");
    std::string text;
    PlainTextLog log([&](std::string_view piece) {
        text += piece;
        if (piece.find("Finished!") != std::string_view::npos)
            pc.move(task_file, R"(C:\Elsewhere\MicrosoftEdgeUpdateTaskMachineUA)");
    });

    const int code = run_unattended(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), true);

    EXPECT_EQ(code, exit_code::step_failed);
    EXPECT_TRUE(text.ends_with("Finished!\r\n\r\nNothing of Edge is left on this PC.\r\nDisk space freed: 0.0 MB\r\n"))
        << text;
}

// The space line is the run's own count of what its removals of the leftover folders freed.
TEST(UnattendedRun, EndsItsLogWithTheSpaceTheRunFreed)
{
    SimulatedPc pc;
    install_edge(pc);
    pc.add_file(R"(C:\Program Files (x86)\Microsoft\Edge\Application\124.0.2478.80\msedge.dll)", 5 * 1024 * 1024);

    const auto outcome = run_quietly(pc);

    EXPECT_EQ(outcome.code, exit_code::success);
    EXPECT_TRUE(outcome.text.ends_with("Nothing of Edge is left on this PC.\r\nDisk space freed: 5.0 MB\r\n"))
        << outcome.text;
}

TEST(UnattendedRun, EndsWithTwoAndTheErrorAsTheLastLineWhenTheRunEndsEarly)
{
    SimulatedPc pc;
    install_edge(pc);
    pc.set_package_query({"", 1});

    const auto outcome = run_quietly(pc);

    EXPECT_EQ(outcome.code, exit_code::ended_early);
    const std::string last_line = "powershell.exe ended with status 1\r\n";
    ASSERT_GE(outcome.text.size(), last_line.size());
    EXPECT_EQ(outcome.text.substr(outcome.text.size() - last_line.size()), last_line) << outcome.text;
    EXPECT_EQ(outcome.text.find("Finished!"), std::string::npos);
}

}  // namespace
}  // namespace vexmoor::test
