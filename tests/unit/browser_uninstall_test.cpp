#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/run_error.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

// The path that the tests expect in front of each installer command line. Its folder is where the
// chooser is told to put its copies.
const std::string src = R"(C:\Program Files\Vexmoor\setup.exe)";
const std::string updater_exe = R"(C:\Program Files (x86)\Microsoft\EdgeUpdate\MicrosoftEdgeUpdate.exe)";
const std::string webview_folder = R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application)";
// The browser and the updater are uninstalled with this same command line. Only the waiting, the
// streams and the place in the order tell the two starts apart.
const std::vector<std::string> browser_argv = {src, "--uninstall", "--system-level", "--force-uninstall"};
const std::vector<std::string> webview_argv = {src, "--uninstall", "--msedgewebview", "--system-level",
                                               "--force-uninstall"};

// The installer for the browser: default start-up, both streams to the null device, not waited for.
Child browser_uninstall(int time)
{
    // The empty second field is the shell line, which a child started from arguments does not
    // have. The second flag says whether the stage waits for the child, and time is the simulated
    // second of the start.
    return {browser_argv, {}, false, false, Stream::discard, Stream::discard, time};
}

// The same installer for the updater: default start-up, nothing redirected, waited for.
Child updater_uninstall(int time)
{
    // Unlike the browser's start this one is waited for, so the simulated clock can move on while
    // it runs.
    return {browser_argv, {}, false, true, Stream::inherit, Stream::inherit, time};
}

Child updater_data_removal(int time)
{
    // A shell line instead of arguments, so argv stays empty. Both flags are true: this child does
    // not get the default start-up, and the stage waits for it. The match is on the exact text, so
    // a change of quoting or switches in the stage has to be made here too.
    return {{}, R"(rmdir /q /s "C:\ProgramData\Microsoft\EdgeUpdate")", true, true, Stream::discard, Stream::discard, time};
}

Child webview_uninstall(int time)
{
    // Its output is discarded like the browser's, but it is waited for, so the stage can look at
    // the folder as soon as the child has ended.
    return {webview_argv, {}, false, true, Stream::discard, Stream::discard, time};
}

// The stage as a run calls it on a PC that holds the browser's installer, copied into the
// folder that holds src. Which installer is chosen where: edge_installers_test.cpp.
void uninstall_browser(SimulatedPc& pc, RecordingLog& log, const std::string& copy, bool remove_webview,
                       MadeRecord& made = nothing_recorded())
{
    if (!pc.exists(browser_installer))
        pc.add_file(browser_installer);
    EdgeInstallers installers(pc, copies_into(pc, copy.substr(0, copy.rfind('\\'))));
    vexmoor::uninstall_browser(pc, log, installers, remove_webview, made);
}

// Text and colour must both match. The browser's line ends in two newlines and the WebView's in
// one, so the two need separate constants, while removed and failed serve for both.
const Entry not_found_browser{" Not Found\n\n", "green"};
const Entry removed{" Successfully Removed\n\n", "green"};
const Entry failed{" Uninstall Failed!\n", "red"};
const Entry webview_header{"Removing WebView\n", ""};
const Entry not_found_webview{" Not Found\n", "green"};

// GoogleTest builds a new fixture for each test, so files, children and log lines do not carry
// over. Tests that loop over a table build their own PC and log in each round for the same reason.
class BrowserUninstall : public testing::Test {
protected:
    void run(bool remove_webview) { uninstall_browser(pc, log, src, remove_webview); }

    SimulatedPc pc;
    RecordingLog log;
};

// The browser's result rests only on the marker, looked at 3 and 6 seconds after the start.
TEST_F(BrowserUninstall, ReportsTheBrowserByWhetherTheMarkerIsGoneAfterThreeOrSixSeconds)
{
    const struct {
        const char* what;
        bool installed;
        // The simulated second at which the installer takes the marker away. With nullopt it never
        // does.
        std::optional<int> gone_after;
        Entry entry;
        std::vector<Child> children;
        // The lengths of the pauses in order. A marker that goes at second 5 is still seen at 3,
        // so a second pause follows and the result is known at 6, which is also when the data
        // removal starts.
        std::vector<int> pauses;
    } cases[] = {
        {"marker absent", false, 0, not_found_browser, {updater_data_removal(0)}, {}},
        {"gone after 3 s", true, 3, removed, {browser_uninstall(0), updater_data_removal(3)}, {3}},
        {"gone after 5 s", true, 5, removed, {browser_uninstall(0), updater_data_removal(6)}, {3, 3}},
        {"still there after 6 s", true, 7, failed, {browser_uninstall(0), updater_data_removal(6)}, {3, 3}},
        {"never gone", true, std::nullopt, failed, {browser_uninstall(0), updater_data_removal(6)}, {3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc machine;
        RecordingLog written;
        // Without the marker the stage starts no browser uninstall and does not pause, so the data
        // removal is the only child and starts at second 0.
        if (c.installed)
            machine.add_file(edge_install_marker);
        machine.installer.browser_gone_after = c.gone_after;

        uninstall_browser(machine, written, src, false);

        // One entry exactly: the data removal leaves no line in the log, and neither does a
        // WebView that nobody asked to remove.
        EXPECT_EQ(written.entries(), std::vector<Entry>{c.entry});
        EXPECT_EQ(machine.children(), c.children);
        EXPECT_EQ(machine.pauses(), c.pauses);
    }
}

TEST_F(BrowserUninstall, LeavesAnInstallerThatIsStillRunningAlone)
{
    pc.add_file(edge_install_marker);
    // One second after the last look at 6, so the stage reports a failure while the installer is
    // still at work.
    pc.installer.browser_gone_after = 7;

    run(false);

    EXPECT_EQ(log.entries(), std::vector<Entry>{failed});
    // The installer goes on after the run has given up on it.
    pc.advance(1);
    // The clock now stands at 7 and the marker goes. Had the stage ended the installer when it
    // gave up, the marker would still be there.
    EXPECT_FALSE(pc.exists(edge_install_marker));
}

TEST_F(BrowserUninstall, WaitsForTheUpdaterUninstallThenPausesThreeSecondsAndLogsNothingOfIt)
{
    pc.add_file(edge_install_marker);
    pc.add_file(updater_exe);
    pc.installer.browser_gone_after = 3;
    // Applies to children that are waited for. The browser's installer is not, so its result still
    // comes at second 3.
    pc.installer.waited_seconds = 20;

    run(false);

    // The updater starts at 3, is waited for until 23, and a pause of 3 seconds brings the data
    // removal to 26.
    EXPECT_EQ(pc.children(), (std::vector<Child>{browser_uninstall(0), updater_uninstall(3), updater_data_removal(26)}));
    EXPECT_EQ(log.entries(), std::vector<Entry>{removed});
}

TEST_F(BrowserUninstall, GoesOnWhenTheUpdaterUninstallCannotBeStarted)
{
    pc.add_file(updater_exe);
    pc.add_folder(R"(C:\ProgramData\Microsoft\EdgeUpdate\Download)");
    // There is no marker here, so the updater's uninstall is the first start that can fail. Its
    // StartError must not leave the stage, whereas one for the browser or the WebView does.
    pc.cannot_start("setup.exe");

    EXPECT_NO_THROW(run(false));

    // An assertion, because the lines below index into the list. The start that failed is counted
    // as a child too.
    ASSERT_EQ(pc.children().size(), 2u);
    EXPECT_EQ(pc.children()[0].argv, browser_argv);
    // Only the shell line is compared, which leaves open at what second the removal starts after a
    // failed updater uninstall.
    EXPECT_EQ(pc.children()[1].shell_line, updater_data_removal(0).shell_line);
    EXPECT_FALSE(pc.exists(R"(C:\ProgramData\Microsoft\EdgeUpdate)"));
    EXPECT_EQ(log.entries(), std::vector<Entry>{not_found_browser});
}

TEST_F(BrowserUninstall, RemovesTheUpdaterDataFolderWhetherOrNotItIsThere)
{
    pc.add_file(R"(C:\ProgramData\Microsoft\EdgeUpdate\Log\update.log)");
    // A neighbour of the updater's folder, there to show that the removal does not reach further
    // up than EdgeUpdate.
    pc.add_file(R"(C:\ProgramData\Microsoft\Other\keep.txt)");

    run(false);
    // The folder is gone by now, and the same command is started once more all the same.
    run(false);

    EXPECT_EQ(pc.children_of("cmd.exe"), (std::vector<Child>{updater_data_removal(0), updater_data_removal(0)}));
    EXPECT_EQ(pc.paths_under(R"(C:\ProgramData\Microsoft)"),
              (std::vector<std::string>{R"(C:\ProgramData\Microsoft\Other)", R"(C:\ProgramData\Microsoft\Other\keep.txt)"}));
}

TEST_F(BrowserUninstall, ReportsTheWebViewByWhetherItsFolderIsGoneOnlyWhenAsked)
{
    // The flag remove_webview is the user's choice, installed puts the folder there, and
    // uninstall_works decides whether the simulated installer removes it. The entries are those
    // that follow the browser's own line.
    const struct {
        const char* what;
        bool remove_webview;
        bool installed;
        bool uninstall_works;
        std::vector<Entry> entries;
        bool webview_started;
        bool folder_left;
    } cases[] = {
        {"ticked, folder absent", true, false, true, {webview_header, not_found_webview}, false, false},
        {"ticked, folder removed", true, true, true, {webview_header, removed}, true, false},
        {"ticked, folder survives", true, true, false, {webview_header, failed}, true, true},
        {"unticked, folder present", false, true, true, {}, false, true},
        {"unticked, folder absent", false, false, true, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc machine;
        RecordingLog written;
        machine.add_file(edge_install_marker);
        // Fixes the browser's part for all cases: one start at second 0 and the result at 3. The
        // times of the later children count from there.
        machine.installer.browser_gone_after = 3;
        if (c.installed)
            machine.add_file(webview_folder + R"(\msedgewebview2.exe)");
        machine.installer.removes_webview = c.uninstall_works;

        uninstall_browser(machine, written, src, c.remove_webview);

        // The browser's line comes first, whatever the case says about the WebView.
        auto expected = std::vector<Entry>{removed};
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(written.entries(), expected);
        // The updater's data stays with a WebView that stays.
        std::vector<Child> expected_children = {browser_uninstall(0)};
        if (c.webview_started)
            expected_children.push_back(webview_uninstall(3));
        // Covers the folder that was never there as well as the one that was removed. A folder
        // that survived its uninstall and one the user did not tick both hold the removal back.
        if (!c.folder_left)
            expected_children.push_back(updater_data_removal(3));
        EXPECT_EQ(machine.children(), expected_children);
        EXPECT_EQ(machine.exists(webview_folder), c.folder_left);
    }
}

// The updater comes last: whether the WebView stays decides whether it goes.
TEST_F(BrowserUninstall, StartsTheInstallerForTheBrowserThenTheWebViewThenTheUpdater)
{
    pc.add_file(edge_install_marker);
    pc.add_file(updater_exe);
    pc.add_folder(webview_folder);

    run(true);

    const auto started = pc.children_of("setup.exe");
    // Stops the test before the indexing below if a start is missing.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].argv, browser_argv);
    EXPECT_EQ(started[1].argv, webview_argv);
    // The updater's start has the browser's arguments, so its place after the WebView is what
    // identifies it.
    EXPECT_EQ(started[2].argv, browser_argv);
}

TEST_F(BrowserUninstall, EndsWhenTheInstallerCannotBeStartedForTheBrowserOrTheWebView)
{
    pc.add_file(edge_install_marker);
    pc.cannot_start("setup.exe");
    EXPECT_THROW(run(true), StartError);
    // The browser's line is written after its result is known, so an error at the start leaves the
    // log empty.
    EXPECT_EQ(log.entries(), std::vector<Entry>{});
    // The failed attempt is recorded, and no data removal follows it.
    EXPECT_EQ(pc.children(), std::vector<Child>{browser_uninstall(0)});

    SimulatedPc machine;
    RecordingLog written;
    machine.add_folder(webview_folder);
    machine.cannot_start("setup.exe");
    EXPECT_THROW(uninstall_browser(machine, written, src, true), StartError);
    // With no marker the stage gets as far as the WebView. Its header is written before the start,
    // so it stays in the log without a result line below it.
    EXPECT_EQ(written.entries(), (std::vector<Entry>{not_found_browser, webview_header}));
}

const std::string legacy_folder = R"(C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)";
const std::string legacy_file = legacy_folder + R"(\MicrosoftEdge.exe)";

// A PC with all three installed, whose installer notes at each start whether the old Edge's
// executable is there: without it, the browser uninstall is refused.
struct InstalledPc {
    InstalledPc()
    {
        pc.add_file(edge_install_marker);
        pc.add_file(updater_exe);
        pc.add_folder(webview_folder);
        pc.installer.browser_gone_after = 3;
        // Takes the place of the simulated installer's behaviour and hands over to the default at
        // the end. The note is made first, so it shows the disk as it was when the installer
        // started.
        pc.on_program("setup.exe", [this](const ProcessRequest& request, SimulatedPc& machine) {
            saw_legacy_file.push_back(machine.is_file(legacy_file));
            return machine.default_tool(request);
        });
        log.journal_into(pc.journal());
    }

    // The journal's lines that touch the old Edge's folder or its notes, or start the installer.
    std::vector<std::string> legacy_steps()
    {
        std::vector<std::string> steps;
        for (const auto& line : pc.journal()) {
            if (line.find("Microsoft.MicrosoftEdge_8wekyb3d8bbwe") != std::string::npos || line.starts_with("run setup") ||
                line.ends_with(" legacy folder") || line.ends_with(" legacy file"))
                steps.push_back(line);
        }
        return steps;
    }

    InstalledPc(const InstalledPc&) = delete;  // the installer's handler holds this
    InstalledPc& operator=(const InstalledPc&) = delete;

    SimulatedPc pc;
    RecordingLog log;
    std::vector<bool> saw_legacy_file;
};

// The journal gives the program by file name, without its folder. This line stands for the
// updater's start as well as the browser's.
const std::string browser_start = "run setup.exe --uninstall --system-level --force-uninstall";
const std::string webview_start = "run setup.exe --uninstall --msedgewebview --system-level --force-uninstall";

TEST(LegacyEdgeFile, IsMadeWhereMissingBeforeTheFirstInstallerAndWhatWasMadeGoesWhenTheStageEnds)
{
    const auto gone = [](const std::string& path) {
        // The path is captured by value, because the returned function is called after the
        // parameter is gone.
        return [path](SimulatedPc& machine) { machine.remove_file(path); };
    };
    const struct {
        const char* what;
        std::function<void(SimulatedPc&)> state;
        // What legacy_steps() should give, in order. In the first case the folder is made before
        // the file, and the file goes before the folder, since the folder is only removed when
        // nothing else is in it.
        std::vector<std::string> steps;
        // The paths that remain under SystemApps. What was there before the stage must still be
        // there after it.
        std::vector<std::string> left;
        Entry browser = removed;
    } cases[] = {
        {"Windows 11: neither folder nor file",
         [](SimulatedPc&) {},
         {"create folder " + legacy_folder, "create file " + legacy_file, browser_start, webview_start, browser_start,
          "remove " + legacy_file, "remove folder " + legacy_folder},
         {}},
        {"the folder without the file",
         [](SimulatedPc& machine) { machine.add_file(legacy_folder + R"(\AppxManifest.xml)"); },
         {"create file " + legacy_file, browser_start, webview_start, browser_start, "remove " + legacy_file},
         {legacy_folder, legacy_folder + R"(\AppxManifest.xml)"}},
        {"Windows 10: the file is there",
         [](SimulatedPc& machine) { machine.add_file(legacy_file); },
         {browser_start, webview_start, browser_start},
         {legacy_folder, legacy_file}},
        // Outside the EEA the updater's uninstall is refused without it as well.
        {"the browser gone already: first the WebView's installer, then the updater's",
         gone(edge_install_marker),
         {"create folder " + legacy_folder, "create file " + legacy_file, webview_start, browser_start,
          "remove " + legacy_file, "remove folder " + legacy_folder},
         {},
         not_found_browser},
        {"the browser and the updater gone already: first the WebView's installer",
         [gone](SimulatedPc& machine) {
             gone(edge_install_marker)(machine);
             gone(updater_exe)(machine);
         },
         {"create folder " + legacy_folder, "create file " + legacy_file, webview_start, "remove " + legacy_file,
          "remove folder " + legacy_folder},
         {},
         not_found_browser},
        // Another program's file in the folder that was made: the folder stays with it, and
        // the stage still ends as it would.
        {"something put in the folder meanwhile",
         [](SimulatedPc& machine) {
             // Second 1 lies between the browser's start and the first look at 3, so the log file
             // is in the folder well before the stage cleans up.
             machine.at(1, [](SimulatedPc& later) { later.add_file(legacy_folder + R"(\Installer.log)"); });
         },
         {"create folder " + legacy_folder, "create file " + legacy_file, browser_start, webview_start, browser_start,
          "remove " + legacy_file},
         {legacy_folder, legacy_folder + R"(\Installer.log)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledPc fixture;
        // Applied after the fixture is built, since some states take away what its constructor
        // installed.
        c.state(fixture.pc);

        EXPECT_NO_THROW(uninstall_browser(fixture.pc, fixture.log, src, true));

        EXPECT_EQ(fixture.legacy_steps(), c.steps);
        const auto starts = std::count_if(c.steps.begin(), c.steps.end(),
                                          [](const std::string& step) { return step.starts_with("run setup"); });
        // One true for each installer start expected in the steps, three in the first case and one
        // where only the WebView is left. The parentheses matter: they ask for that many copies of
        // true, where braces would list the two values as elements.
        EXPECT_EQ(fixture.saw_legacy_file, std::vector<bool>(static_cast<std::size_t>(starts), true));
        EXPECT_EQ(fixture.log.entries(), (std::vector<Entry>{c.browser, webview_header, removed}));
        EXPECT_EQ(fixture.pc.paths_under(R"(C:\Windows\SystemApps)"), c.left);
    }
}

// A create that Windows refuses is no error: the installer then refuses in turn, as it would
// have, and the run reports it and goes on.
TEST(LegacyEdgeFile, ThatCannotBeMadeLeavesTheInstallerToRefuseAndTheRunGoesOn)
{
    // If the folder is refused, the file has nowhere to go. If only the file is refused, the
    // folder has been made and must be removed again, so SystemApps ends up empty both times.
    for (const auto& refused : {legacy_folder, legacy_file}) {
        SCOPED_TRACE(refused);
        InstalledPc fixture;
        fixture.pc.cannot_create(refused);

        EXPECT_NO_THROW(uninstall_browser(fixture.pc, fixture.log, src, false));

        EXPECT_EQ(fixture.log.entries(), std::vector<Entry>{failed});
        // The installer refused, so the marker outlasts both looks and the result is a failure,
        // not an exception.
        EXPECT_TRUE(fixture.pc.exists(edge_install_marker));
        EXPECT_EQ(fixture.pc.paths_under(R"(C:\Windows\SystemApps)"), std::vector<std::string>{});
    }
}

// The stage ends early when the WebView's installer cannot start, or when the window closes
// at a refresh: what was made goes all the same.
TEST(LegacyEdgeFile, GoesWhateverEndsTheStage)
{
    // Not derived from std::exception, so a handler for that type would not stop it on its way out
    // of the stage.
    struct WindowClosed {};
    const struct {
        const char* what;
        std::function<void(InstalledPc&)> ending;
    } cases[] = {
        {"the WebView's installer cannot start",
         [](InstalledPc& fixture) {
             fixture.pc.on_program("setup.exe", [](const ProcessRequest& request, SimulatedPc& machine) {
                 // Only the WebView's command line has five arguments, counting the program. The
                 // browser's has four and goes through to the default, so the error comes after
                 // the file was made and used.
                 if (request.argv.size() == 5)
                     throw StartError("CreateProcessW setup.exe: Access is denied.");
                 return machine.default_tool(request);
             });
         }},
        {"the window closes after the browser's line",
         [](InstalledPc& fixture) { fixture.log.on_refresh = [](int) { throw WindowClosed{}; }; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledPc fixture;
        c.ending(fixture);

        try {
            uninstall_browser(fixture.pc, fixture.log, src, true);
            // Reached only if the stage returned normally, in which case the checks below would
            // say nothing about an early end.
            ADD_FAILURE() << "the stage went to its end";
        } catch (const StartError&) {
        } catch (const WindowClosed&) {
        }

        // The missing marker proves that the browser's uninstall ran before the end came, so the
        // empty SystemApps below is the result of cleaning up.
        EXPECT_FALSE(fixture.pc.exists(edge_install_marker));
        EXPECT_EQ(fixture.pc.paths_under(R"(C:\Windows\SystemApps)"), std::vector<std::string>{});
    }
}

// A run that ends without unwinding (the time limit, a shutdown) leaves what it made, noted: the
// next run takes the notes and removes what they name first, whatever else it does, and never what
// no run noted. Each part is noted once made and forgotten once gone.
TEST(LegacyEdgeFile, WhatAnEndedRunNotedGoesFirstAndNothingItDidNotMake)
{
    const std::vector<std::string> made_and_removed = {
        "create folder " + legacy_folder, "note legacy folder", "create file " + legacy_file, "note legacy file",
        browser_start, webview_start, browser_start,
        "remove " + legacy_file, "forget legacy file", "remove folder " + legacy_folder, "forget legacy folder"};
    const auto then = [](std::vector<std::string> first, const std::vector<std::string>& rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    const std::string manifest = legacy_folder + R"(\AppxManifest.xml)";
    const struct {
        const char* what;
        std::function<void(SimulatedPc&, SimulatedRecord&)> state;
        std::vector<std::string> steps;
        std::vector<std::string> left;
        std::set<Made> noted;
    } cases[] = {
        {"an ended run's file and folder",
         [](SimulatedPc& machine, SimulatedRecord& record) {
             machine.add_file(legacy_file);
             record.left_by_ended_run(Made::legacy_folder);
             record.left_by_ended_run(Made::legacy_file);
         },
         then({"remove " + legacy_file, "remove folder " + legacy_folder}, made_and_removed),
         {},
         {}},
        {"an ended run's file in a folder that stood before it",
         [&](SimulatedPc& machine, SimulatedRecord& record) {
             machine.add_file(manifest);
             machine.add_file(legacy_file);
             record.left_by_ended_run(Made::legacy_file);
         },
         {"remove " + legacy_file, "create file " + legacy_file, "note legacy file", browser_start, webview_start,
          browser_start, "remove " + legacy_file, "forget legacy file"},
         {legacy_folder, manifest},
         {}},
        {"a file no run noted",
         [](SimulatedPc& machine, SimulatedRecord&) { machine.add_file(legacy_file); },
         {browser_start, webview_start, browser_start},
         {legacy_folder, legacy_file},
         {}},
        {"a noted folder that holds another's file now",
         [&](SimulatedPc& machine, SimulatedRecord& record) {
             machine.add_file(manifest);
             record.left_by_ended_run(Made::legacy_folder);
         },
         {"create file " + legacy_file, "note legacy file", browser_start, webview_start, browser_start,
          "remove " + legacy_file, "forget legacy file"},
         {legacy_folder, manifest},
         {}},
        {"notes of what is gone already",
         [](SimulatedPc&, SimulatedRecord& record) {
             record.left_by_ended_run(Made::legacy_folder);
             record.left_by_ended_run(Made::legacy_file);
         },
         made_and_removed,
         {},
         {}},
        // Some program holds it: this run takes it over with its folder, starts the installers with
        // the file as it stands, and leaves both noted for a later run.
        {"a noted file that cannot go now",
         [](SimulatedPc& machine, SimulatedRecord& record) {
             machine.add_file(legacy_file);
             machine.hold_open(legacy_file);
             record.left_by_ended_run(Made::legacy_folder);
             record.left_by_ended_run(Made::legacy_file);
         },
         {"note legacy file", "note legacy folder", browser_start, webview_start, browser_start},
         {legacy_folder, legacy_file},
         {Made::legacy_folder, Made::legacy_file}},
        {"a noted file let go while the stage runs",
         [](SimulatedPc& machine, SimulatedRecord& record) {
             machine.add_file(legacy_file);
             machine.hold_open(legacy_file);
             machine.at(1, [](SimulatedPc& later) { later.let_go(legacy_file); });
             record.left_by_ended_run(Made::legacy_folder);
             record.left_by_ended_run(Made::legacy_file);
         },
         {"note legacy file", "note legacy folder", browser_start, webview_start, browser_start,
          "remove " + legacy_file, "forget legacy file", "remove folder " + legacy_folder, "forget legacy folder"},
         {},
         {}},
        {"notes that cannot be made",
         [](SimulatedPc&, SimulatedRecord& record) { record.cannot_note(); },
         {"create folder " + legacy_folder, "create file " + legacy_file, browser_start, webview_start, browser_start,
          "remove " + legacy_file, "forget legacy file", "remove folder " + legacy_folder, "forget legacy folder"},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledPc fixture;
        SimulatedRecord record(fixture.pc);
        c.state(fixture.pc, record);
        fixture.pc.journal().clear();

        EXPECT_NO_THROW(uninstall_browser(fixture.pc, fixture.log, src, true, record));

        EXPECT_EQ(fixture.legacy_steps(), c.steps);
        EXPECT_EQ(fixture.saw_legacy_file, std::vector<bool>(3, true));
        EXPECT_EQ(fixture.pc.paths_under(R"(C:\Windows\SystemApps)"), c.left);
        EXPECT_EQ(record.noted(), c.noted);
    }
}

TEST(LegacyEdgeFile, IsNotMadeWhenNoInstallerStarts)
{
    // No marker, no WebView folder and no updater: all three uses of the installer are passed by.
    SimulatedPc machine;
    RecordingLog written;
    machine.journal().clear();

    // The WebView is asked for, so that its branch is walked too and finds no folder.
    uninstall_browser(machine, written, src, true);

    EXPECT_EQ(machine.children_of("setup.exe"), std::vector<Child>{});
    // Looks for any create at all in the journal, not just for the old Edge's paths.
    for (const auto& line : machine.journal())
        EXPECT_EQ(line.find("create"), std::string::npos) << line;
}

}  // namespace
}  // namespace vexmoor::test
