#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "app/unattended/unattended_run.h"
#include "platform/run_error.h"
#include "platform/text.h"
#include "removal/remove_edge.h"
#include "removal/finding.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

// The window's log text for the same PC, line breaks as CR LF.
std::string window_text_of(SimulatedPc& pc, bool remove_webview)
{
    RecordingLog log;
    // A run that ends early throws; the text logged up to then is still returned.
    try {
        remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [=] { return remove_webview; });
    } catch (const RunError&) {
    }
    std::string crlf;
    // Puts a CR before each LF, so "a\nb" becomes "a\r\nb". The log must hold bare LFs, as a CR LF
    // in it would come out with two CRs.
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
    // The log hands its text over in pieces, which are joined here in the order written.
    PlainTextLog log([&](std::string_view piece) { text += piece; });
    const int code = run_unattended(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), remove_webview);
    return {code, text};
}

// Gives the PC a browser with its installer, a WebView and a Store package, so that the stages
// have something to remove.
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
    // Without a value here the browser outlasts its uninstaller.
    pc.installer.browser_gone_after = std::nullopt;

    const auto outcome = run_quietly(pc);

    EXPECT_EQ(outcome.code, exit_code::step_failed);
    EXPECT_NE(outcome.text.find("Removing Edge\r\n Uninstall Failed!\r\n"), std::string::npos);
    // A failed uninstall does not stop the run: the later stages still follow, and only the exit
    // code and the failure line tell of it.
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

// Any user's program can open these without delete sharing. The run still reaches its end, past
// the system app folders, and its end state names each; once they are let go, a run takes them.
TEST(UnattendedRun, FilesAUserHoldsAnywhereAreNamedAndTheNextRunTakesThem)
{
    SimulatedPc pc;
    install_edge(pc);
    const std::string held[] = {edge_data_file, start_menu_shortcut, R"(C:\Windows\System32\MicrosoftEdgeCP.exe)"};
    for (const auto& path : held) {
        pc.add_file(path);
        pc.hold_open(path);
    }
    const std::string app_folder = R"(C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)";
    pc.add_file(app_folder + R"(\MicrosoftEdge.exe)");

    const auto outcome = run_quietly(pc);

    EXPECT_EQ(outcome.code, exit_code::step_failed);
    EXPECT_NE(outcome.text.find("\r\n\r\n\r\nFinished!\r\n"), std::string::npos) << outcome.text;
    EXPECT_FALSE(pc.exists(app_folder));
    const auto end_state = outcome.text.substr(outcome.text.find("Finished!"));
    EXPECT_NE(end_state.find(" File: " + std::string(edge_data_file) + "\r\n"), std::string::npos) << end_state;
    EXPECT_NE(end_state.find(" Shortcut: " + std::string(start_menu_shortcut) + "\r\n"), std::string::npos);
    EXPECT_NE(end_state.find(" File: " + held[2] + "\r\n"), std::string::npos);
    for (const auto& path : held)
        EXPECT_NE(outcome.text.find(" Not removed: " + path + "\r\n"), std::string::npos) << path;

    for (const auto& path : held)
        pc.let_go(path);
    const auto next = run_quietly(pc);
    EXPECT_EQ(next.code, exit_code::success) << next.text;
    for (const auto& path : held)
        EXPECT_FALSE(pc.exists(path)) << path;
}

// C:\Users held sharing nothing: the shortcuts are not looked for, in red, and the run goes on to
// its end; its end state says the folder was not looked at.
TEST(UnattendedRun, AProfilesFolderThatCannotBeListedIsNamedAndTheRunGoesOn)
{
    SimulatedPc pc;
    install_edge(pc);
    pc.cannot_list(R"(C:\Users)");

    const auto outcome = run_quietly(pc);

    EXPECT_EQ(outcome.code, exit_code::step_failed);
    EXPECT_NE(outcome.text.find("\r\nFinished!\r\n"), std::string::npos) << outcome.text;
    EXPECT_NE(outcome.text.find("Not looked at:\r\n C:\\Users: "), std::string::npos) << outcome.text;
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

// The time limit or a shutdown ends a run without its end, and the old Edge's file and folder it
// made for the installers stay, noted. The next /quiet removes them before anything else, and its
// log and code are those of any run: none of it is taken for Edge's.
TEST(UnattendedRun, RemovesFirstWhatARunStoppedShortMadeAndReadsAsAnyRun)
{
    SimulatedPc twin;
    install_edge(twin);
    const auto usual = run_quietly(twin);
    SimulatedPc pc;
    install_edge(pc);
    const std::string legacy_folder = R"(C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)";
    pc.add_file(legacy_folder + R"(\MicrosoftEdge.exe)");
    SimulatedRecord record(pc);
    record.left_by_ended_run(Made::legacy_folder);
    record.left_by_ended_run(Made::legacy_file);
    std::string text;
    PlainTextLog log([&](std::string_view piece) { text += piece; });

    const int code = run_unattended(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), true, record);

    EXPECT_EQ(code, exit_code::success);
    EXPECT_EQ(text, usual.text);
    EXPECT_FALSE(pc.exists(legacy_folder));
    EXPECT_EQ(record.noted(), std::set<Made>{});
}

TEST(UnattendedRun, EndsWithTwoAndTheErrorAsTheLastLineWhenTheRunEndsEarly)
{
    SimulatedPc pc;
    install_edge(pc);
    // The package query ends with status 1, which ends the run in the Store package stage.
    pc.set_package_query({"", 1});

    const auto outcome = run_quietly(pc);

    EXPECT_EQ(outcome.code, exit_code::ended_early);
    const std::string last_line = "powershell.exe ended with status 1\r\n";
    // Has to stop the test here: with a shorter text the unsigned subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(outcome.text.size(), last_line.size());
    EXPECT_EQ(outcome.text.substr(outcome.text.size() - last_line.size()), last_line) << outcome.text;
    EXPECT_EQ(outcome.text.find("Finished!"), std::string::npos);
}

// Where the run was, for the time limit's line: the last line with text, whichever way it came,
// without the detail's leading space; and once that line is written nothing follows it.
TEST(PlainTextLog, RemembersItsLastLineAndKeepsTheLimitsLineLast)
{
    const auto no_wait = [] { ADD_FAILURE() << "waited with nothing under way"; };
    const struct {
        const char* what;
        std::function<void(PlainTextLog&)> write;
        const char* last;
    } cases[] = {
        {"nothing written", [](PlainTextLog&) {}, ""},
        {"a detail line", [](PlainTextLog& log) { log.append(" Task: \\MicrosoftEdgeUpdateTaskMachineCore\n", ""); },
         "Task: \\MicrosoftEdgeUpdateTaskMachineCore"},
        {"an entry of several lines",
         [](PlainTextLog& log) { log.append("\n\nFinished!\n", "green"); }, "Finished!"},
        {"a piece whose last line is not its first",
         [](PlainTextLog& log) { log.append("Removing Other\n Key: MicrosoftEdgeAutoLaunch_0F1E\n\n", ""); },
         "Key: MicrosoftEdgeAutoLaunch_0F1E"},
        {"a line of the run's own after an entry",
         [](PlainTextLog& log) {
             log.append("Removing Edge\n", "");
             log.write_line("Left on this PC:");
         },
         "Left on this PC:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        PlainTextLog log([&](std::string_view piece) { text += piece; });
        c.write(log);
        EXPECT_EQ(log.last_line(), c.last);

        log.end_with([](std::string_view last) { return "Stopped after: " + std::string(last); }, 1, no_wait);
        log.append(" File: C:\\late\n", "");
        log.write_line("late");
        log.end_with([](std::string_view) -> std::string { return "again"; }, 1, no_wait);
        EXPECT_TRUE(text.ends_with("Stopped after: " + std::string(c.last) + "\r\n")) << text;
    }
}

// Waits until let go, from another thread, or 10 seconds at most: a slip then fails its test
// rather than hang it.
class Gate {
public:
    void let_go()
    {
        const std::lock_guard held(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void wait()
    {
        std::unique_lock held(mutex_);
        opened_.wait_for(held, std::chrono::seconds(10), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

void a_millisecond()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The limit's line as the last of text: it must name the line before it.
void expect_limit_line_last(const std::string& text)
{
    const std::string prefix = "Stopped at the step after: ";
    const auto lines = split_crlf(text);
    ASSERT_GE(lines.size(), 3u) << text;
    const std::string& last = lines[lines.size() - 2];
    ASSERT_TRUE(last.starts_with(prefix)) << text;
    EXPECT_EQ(last.substr(prefix.size()), lines[lines.size() - 3]) << text;
}

// The run's thread writes while the limit's thread ends the log: whichever begins first, the
// limit's line comes last, in the file and at the caller alike, and names the line before it.
TEST(PlainTextLog, KeepsTheLimitsLineLastWhenARunLineRacesIt)
{
    std::string file;
    std::string caller;
    Gate in_the_file;
    Gate caller_takes_it;
    PlainTextLog log([&](std::string_view text) { file += text; },
                     [&](std::string_view text) {
                         if (text.starts_with("Removing WebView")) {
                             in_the_file.let_go();
                             caller_takes_it.wait();
                         }
                         caller += text;
                     });
    log.write_line("Removing Edge");
    // The next line follows at once, and may take the lock before the limit does.
    std::thread run([&] {
        log.append("Removing WebView\n", "");
        log.append("Removing Appx Packages\n", "");
    });
    in_the_file.wait();

    std::thread limit([&] {
        log.end_with([](std::string_view last) { return "Stopped at the step after: " + std::string(last); }, 30'000,
                     a_millisecond);
    });
    // The limit's line has had its chance to go first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    caller_takes_it.let_go();
    run.join();
    limit.join();
    log.write_line("after the limit");

    expect_limit_line_last(file);
    EXPECT_EQ(caller, file);
}

// A caller that never takes a run line (a console in selection mode, a pipe nobody reads) holds
// that write up for ever: past its wait the limit's line goes to the file alone, as its last.
TEST(PlainTextLog, WritesTheLimitsLineToTheFileWhileTheCallerHoldsARunLineUp)
{
    std::string file;
    std::string caller;
    Gate in_the_file;
    Gate caller_takes_it;
    PlainTextLog log([&](std::string_view text) { file += text; },
                     [&](std::string_view text) {
                         in_the_file.let_go();
                         caller_takes_it.wait();
                         caller += text;
                     });
    std::thread run([&] { log.write_line("Removing Edge"); });
    in_the_file.wait();

    log.end_with([](std::string_view last) { return "Stopped at the step after: " + std::string(last); }, 20,
                 a_millisecond);

    EXPECT_EQ(file, "Removing Edge\r\nStopped at the step after: Removing Edge\r\n");
    EXPECT_EQ(caller, "");
    caller_takes_it.let_go();
    run.join();
    log.write_line("after the limit");
    EXPECT_EQ(file, "Removing Edge\r\nStopped at the step after: Removing Edge\r\n");
}

// An installer that never ends keeps /quiet waiting for it: past 60 minutes in all the process
// ends with 2, its log's last line saying where the run was. The window's run waits on.
TEST(UnattendedRun, EndsWithTwoPastSixtyMinutesSayingWhereItWas)
{
    SimulatedPc pc;
    install_edge(pc);
    pc.installer.waited_seconds = 2 * 60 * 60;
    std::string text;
    PlainTextLog log([&](std::string_view piece) { text += piece; });

    try {
        run_unattended(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), true);
        ADD_FAILURE() << "the run went past its limit";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.status, exit_code::ended_early);
    }
    EXPECT_EQ(pc.now(), unattended_time_limit_seconds);
    EXPECT_TRUE(text.ends_with("\r\nRemoving WebView\r\nStopped after 60 minutes, at the step after: Removing WebView\r\n"))
        << text;
    log.write_line("written after the limit");
    EXPECT_TRUE(text.ends_with("Removing WebView\r\n")) << "the limit's line stays the last";

    SimulatedPc twin;
    install_edge(twin);
    twin.installer.waited_seconds = 2 * 60 * 60;
    RecordingLog window;
    EXPECT_NO_THROW(remove_edge(twin, window, copies_into(twin, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; }));
    EXPECT_EQ(window.last_line(), "Finished!");
}

// A look kept waiting (a task listing that never ends) ends the same way; a run or look done in
// time leaves no limit behind.
TEST(UnattendedRun, TheCheckEndsPastSixtyMinutesTooAndALimitEndsWithItsRun)
{
    SimulatedPc pc;
    pc.on_program("schtasks.exe", [](const ProcessRequest& request, SimulatedPc& machine) {
        machine.advance(2 * 60 * 60);
        return machine.default_tool(request);
    });
    std::string text;
    PlainTextLog log([&](std::string_view piece) { text += piece; });
    try {
        check_unattended(pc, log, true);
        ADD_FAILURE() << "the look went past its limit";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.status, exit_code::ended_early);
    }
    EXPECT_EQ(text, "Stopped after 60 minutes, looking at what is left of Edge\r\n");

    SimulatedPc quick;
    install_edge(quick);
    EXPECT_EQ(run_quietly(quick).code, exit_code::success);
    EXPECT_NO_THROW(quick.advance(2 * 60 * 60));
}

// Without a limit an unattended run could wait for ever: neither the run nor the look starts,
// and the reason is the log's last line.
TEST(UnattendedRun, NeitherRunsNorLooksWhenItsTimeCannotBeLimited)
{
    SimulatedPc pc;
    install_edge(pc);
    pc.cannot_limit_time();
    for (const bool run : {true, false}) {
        std::string text;
        PlainTextLog log([&](std::string_view piece) { text += piece; });
        const int code = run ? run_unattended(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), true)
                             : check_unattended(pc, log, true);
        EXPECT_EQ(code, exit_code::ended_early);
        EXPECT_EQ(text, "cannot keep the run's time limit: Not enough memory resources are available to process "
                        "this command.\r\n");
    }
    EXPECT_TRUE(pc.children().empty());
    EXPECT_TRUE(pc.exists(R"(C:\Program Files (x86)\Microsoft\Edge\Application\pwahelper.exe)"));
}

}  // namespace
}  // namespace vexmoor::test
