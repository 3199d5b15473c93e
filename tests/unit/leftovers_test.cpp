/*
 * Checks what a removal takes and what it leaves on a SimulatedPc: folders, engine versions,
 * services, tasks, Edge Update's registrations and the record of an MSI installation. Most tests
 * lay out a PC, let remove_edge or one of its stages act on it, and compare the simulated disk,
 * registry, journal and log with what should remain. decide_what_stays reads the PC as it stands
 * at that moment, and its answer feeds the functions that list, measure and remove leftovers, so
 * it has to be asked again once a run has changed the PC. The last tests follow the uninstall
 * stage alone and the order of its steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "removal/end_state.h"
#include "removal/leftovers.h"
#include "removal/remove_edge.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

const std::string microsoft = R"(C:\Program Files (x86)\Microsoft)";
const std::string edge = microsoft + R"(\Edge)";
const std::string edge_core = microsoft + R"(\EdgeCore)";
const std::string edge_webview = microsoft + R"(\EdgeWebView)";
const std::string edge_update = microsoft + R"(\EdgeUpdate)";
const std::string update_data = R"(C:\ProgramData\Microsoft\EdgeUpdate)";
const std::string tasks = R"(C:\Windows\System32\Tasks)";

const std::string update_key = R"(SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate)";
const std::string uninstall = R"(SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall)";
// Edge Update keeps a subkey per app under Clients, named by these IDs. The browser's, the
// WebView's and the updater's own do not count as other programs; a further ID there means that
// Edge Update is still needed.
const std::string browser_app = "{56EB18F8-B008-4CBD-B6D2-8C97FE7E9062}";
const std::string webview_app = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const std::string updater_app = "{F3C4FE00-EFD5-403B-9569-398A20F1BA4A}";
// Edge Update serves other Microsoft apps too.
const std::string other_app = "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
// Has the shape of a Windows Installer product code. The MSI tests use it both as the name of the
// uninstall record and as the argument expected on msiexec's command line.
const std::string msi_code = "{1E8F4B3C-7A0D-3C55-9B4E-4F1B0E2C6D7A}";

constexpr std::uint64_t mb = 1024 * 1024;

// Edge as 2026 leaves it on a PC: the browser, its engine versions in EdgeCore (its own, the
// WebView's as the WebView's folder names it, one Edge Update has staged for the WebView (pv),
// an older one, and the optimised copies), the WebView, Edge Update with its data, services and
// tasks, and each one's registrations. Beside them, what is not Edge's.
void install_edge(SimulatedPc& pc)
{
    pc.add_file(edge_install_marker);
    pc.add_file(browser_installer);
    // Sizes are given where a test adds them up. The files without one add nothing to the totals,
    // which are compared to the byte.
    pc.add_file(edge + R"(\Application\124.0.2478.80\msedge.dll)", 200 * mb);
    pc.add_file(edge + R"(\Edge.dat)");
    pc.add_file(edge_core + R"(\124.0.2478.80\msedge.dll)", 200 * mb);
    pc.add_file(edge_core + R"(\123.0.2420.65\msedge.dll)", 190 * mb);
    pc.add_file(edge_core + R"(\124.0.2478.67\msedge.dll)", 180 * mb);
    pc.add_file(edge_core + R"(\125.0.2535.51\msedge.dll)", 210 * mb);
    pc.add_file(edge_core + R"(\Optimized\msedge.dll)", 20 * mb);
    // Copilot's program files ride in each engine version; Edge Update carries its updater.
    pc.add_file(edge_core + R"(\124.0.2478.80\mscopilot.exe)");
    pc.add_file(edge_core + R"(\124.0.2478.80\Installer\copilot_setup.exe)");
    pc.add_file(edge_core + R"(\125.0.2535.51\mscopilot.exe)");
    pc.add_file(edge_update + R"(\CopilotUpdate.exe)");
    pc.add_file(edge_webview + R"(\Application\124.0.2478.67\msedgewebview2.exe)", 3 * mb);
    pc.add_file(edge_update + R"(\MicrosoftEdgeUpdate.exe)", 1 * mb);
    pc.add_file(update_data + R"(\Log\MicrosoftEdgeUpdate.log)");
    pc.add_service("edgeupdate");
    pc.add_service("edgeupdatem");
    pc.add_task(R"(\MicrosoftEdgeUpdateTaskMachineCore{2A1C6F0B-0E5B-4C1B-8E0A-6E2D7B9D3C11})");
    pc.add_task(R"(\MicrosoftEdgeUpdateTaskMachineUA)");
    // This task belongs to the browser's side: it goes even where Edge Update stays, which is why
    // two of the three tasks are expected to remain then.
    pc.add_task(R"(\MicrosoftEdgeUpdateBrowserReplacementTask)");
    // Windows keeps a file for each scheduled task, so a task is both an entry in the scheduler
    // and a file here. The tests check the two separately.
    pc.add_file(tasks + R"(\MicrosoftEdgeUpdateTaskMachineCore{2A1C6F0B-0E5B-4C1B-8E0A-6E2D7B9D3C11})");
    pc.add_file(tasks + R"(\MicrosoftEdgeUpdateTaskMachineUA)");
    pc.add_file(tasks + R"(\MicrosoftEdgeUpdateBrowserReplacementTask)");
    for (const auto& app : {browser_app, webview_app, updater_app})
        pc.add_machine_key(update_key + R"(\Clients\)" + app);
    // Names an engine that is in EdgeCore but not in the WebView's folder, which has only
    // 124.0.2478.67. The 125 engine therefore survives only if this value is read as well as the
    // folder.
    pc.set_machine_value(update_key + R"(\Clients\)" + webview_app, "pv", "125.0.2535.51");
    for (const auto& registration : {R"(\ClientState\)", R"(\ClientStateMedium\)"}) {
        pc.add_machine_key(update_key + registration + browser_app);
        pc.add_machine_key(update_key + registration + webview_app);
    }
    pc.add_machine_key(uninstall + R"(\Microsoft Edge)");
    pc.add_machine_key(uninstall + R"(\Microsoft EdgeWebView)");
    pc.add_machine_key(uninstall + R"(\Microsoft Edge Update)");
    // Not Edge's.
    pc.add_file(microsoft + R"(\Temp2\keep.txt)");
    // Begins with the name EdgeCore, to catch a rule that compares only the start of a folder's
    // name.
    pc.add_file(microsoft + R"(\EdgeCoreTools\keep.txt)");
    pc.add_file(tasks + R"(\OneDrive Standalone Update Task)");
    pc.add_machine_key(uninstall + R"(\{90160000-008C-0000-1000-0000000FF1CE})");
}

// Gives the sorted names directly inside a folder, and an empty list if there is nothing. The
// search for a further backslash starts behind the folder and its separator: for C:\A, the path
// C:\A\B has none and yields B, while C:\A\B\c has one and is dropped. The folder's own path must
// not be among those returned by paths_under, because substr would then start past its end and
// throw.
std::vector<std::string> below(SimulatedPc& pc, const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& path : pc.paths_under(folder)) {
        if (path.find('\\', folder.size() + 1) == std::string::npos)
            names.push_back(path.substr(folder.size() + 1));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What stays of Edge Update, with why, as the end state names it: each task's file with its line.
std::vector<Kept> updater_kept(const std::string& why)
{
    // The order is part of the expectation, since the test compares this list with the end state's
    // element by element.
    return {
        {"Folder", edge_update, why},
        {"Folder", update_data, why},
        {"Service", "edgeupdate", why},
        {"Service", "edgeupdatem", why},
        {"Task", R"(\MicrosoftEdgeUpdateTaskMachineCore{2A1C6F0B-0E5B-4C1B-8E0A-6E2D7B9D3C11})", why},
        {"Task", R"(\MicrosoftEdgeUpdateTaskMachineUA)", why},
        {"Key", "HKLM\\" + update_key, why},
    };
}

// The WebView stays or goes, × Edge Update serves another program or not, × the folders the
// engine rule reads can be listed or not.
TEST(Leftovers, GoWithTheBrowserAndWhatEdgeUpdateServesStaysWithItsUpdaterAndEngines)
{
    // A failed uninstall is a state of its own: the WebView was meant to go but is still there, so
    // it needs its updater and engines like a kept one, yet is reported as left and not as kept.
    enum class WebView { removed, kept, uninstall_failed };
    enum class Unlisted { none, webview_folder, engine_store };
    const std::string for_webview = "the WebView stays";
    const std::string for_others = "Edge Update serves other programs";
    // The expected contents of EdgeCore whenever it must not be sorted out: when Edge Update
    // serves another program, or when a folder needed to tell which engines are used cannot be
    // listed. In doubt everything is kept.
    const std::vector<std::string> all_engines = {"123.0.2420.65", "124.0.2478.67", "124.0.2478.80", "125.0.2535.51",
                                                  "Optimized"};
    // 124.0.2478.67 is named by the WebView's folder and 125.0.2535.51 by Edge Update's pv value.
    // Optimized is not named as a version, so the rule for unused versions does not touch it.
    const std::vector<std::string> webview_engines = {"124.0.2478.67", "125.0.2535.51", "Optimized"};
    const std::string core_for_webview = " Folder: " + edge_core + "\\123.0.2420.65\n";
    const struct {
        const char* what;
        WebView webview;
        bool serves_another_app;
        Unlisted unlisted;
        std::vector<std::string> edge_core_left;  // sorted
        const char* updater_line;                 // where the services' lines would stand; none: they stand
        std::vector<Kept> kept;
        // Three totals occur. 1000 is Edge's 200 MB plus all of EdgeCore, 200 + 190 + 180 + 210 +
        // 20 = 800. 590 is Edge's 200 plus the two engines that the WebView does not use, 200 +
        // 190. 200 is Edge's folder alone, with EdgeCore left whole.
        std::uint64_t freed_mb;
    } cases[] = {
        // The old rule: nothing else served, the WebView removed: all of Edge Update and EdgeCore go,
        // Copilot's files in an engine version with them.
        {"WebView removed", WebView::removed, false, Unlisted::none, {}, nullptr, {}, 1000},
        {"WebView removed, EdgeCore unlistable", WebView::removed, false, Unlisted::engine_store, all_engines, nullptr,
         {}, 200},
        {"WebView removed, another app served", WebView::removed, true, Unlisted::none, all_engines,
         "Updater kept for other programs", {}, 200},
        {"WebView kept", WebView::kept, false, Unlisted::none, webview_engines, "Updater kept for WebView", {}, 590},
        {"WebView kept, its folder unlistable", WebView::kept, false, Unlisted::webview_folder, all_engines,
         "Updater kept for WebView", {}, 200},
        {"WebView kept, EdgeCore unlistable", WebView::kept, false, Unlisted::engine_store, all_engines,
         "Updater kept for WebView", {}, 200},
        {"WebView kept, another app served", WebView::kept, true, Unlisted::none, all_engines,
         "Updater kept for WebView", {}, 200},
        {"the WebView's uninstall failed", WebView::uninstall_failed, false, Unlisted::none, webview_engines,
         "Updater kept for WebView", {}, 590},
        {"the WebView's uninstall failed, its folder unlistable", WebView::uninstall_failed, false,
         Unlisted::webview_folder, all_engines, "Updater kept for WebView", {}, 200},
        {"the WebView's uninstall failed, another app served", WebView::uninstall_failed, true, Unlisted::none,
         all_engines, "Updater kept for WebView", {}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        install_edge(pc);
        if (c.serves_another_app)
            pc.add_machine_key(update_key + R"(\Clients\)" + other_app);
        if (c.unlisted == Unlisted::webview_folder)
            pc.cannot_list(edge_webview_folder);
        if (c.unlisted == Unlisted::engine_store)
            pc.cannot_list(edge_core);
        // Makes the simulated installer leave the WebView in place although the run starts its
        // uninstall.
        pc.installer.removes_webview = c.webview != WebView::uninstall_failed;
        const bool remove_webview = c.webview != WebView::kept;
        // What counts is whether the WebView is there afterwards, not what was asked for, so the
        // failed uninstall falls on the same side as the kept WebView.
        const bool webview_stays = c.webview != WebView::removed;
        const bool updater_stays = webview_stays || c.serves_another_app;

        const auto freed = remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"),
                                       [&] { return remove_webview; })
                               .bytes_freed;

        // On disk.
        std::vector<std::string> microsoft_left = {"EdgeCoreTools", "Temp2"};
        if (!c.edge_core_left.empty())
            microsoft_left.push_back("EdgeCore");
        if (updater_stays)
            microsoft_left.push_back("EdgeUpdate");
        if (webview_stays)
            microsoft_left.push_back("EdgeWebView");
        std::sort(microsoft_left.begin(), microsoft_left.end());
        EXPECT_EQ(below(pc, microsoft), microsoft_left);
        EXPECT_EQ(below(pc, edge_core), c.edge_core_left);
        EXPECT_EQ(pc.exists(edge_update + R"(\CopilotUpdate.exe)"), updater_stays);
        EXPECT_EQ(pc.exists(edge_webview_folder), webview_stays);
        EXPECT_EQ(pc.exists(update_data), updater_stays);
        std::vector<std::string> task_files_left = {"OneDrive Standalone Update Task"};
        if (updater_stays) {
            // Put in front because below() sorts by name, and the MicrosoftEdgeUpdate names come
            // before OneDrive's.
            task_files_left.insert(task_files_left.begin(),
                                   {"MicrosoftEdgeUpdateTaskMachineCore{2A1C6F0B-0E5B-4C1B-8E0A-6E2D7B9D3C11}",
                                    "MicrosoftEdgeUpdateTaskMachineUA"});
        }
        EXPECT_EQ(below(pc, tasks), task_files_left);
        // The services, the scheduler and Edge Update's own uninstall.
        EXPECT_EQ(pc.has_service("edgeupdate"), updater_stays);
        EXPECT_EQ(pc.has_service("edgeupdatem"), updater_stays);
        EXPECT_EQ(pc.tasks().size(), updater_stays ? 2u : 0u);
        // The browser's uninstall is one start in every case. Edge Update's own adds one when the
        // updater goes, and the WebView's adds one when its removal was asked for, even if it
        // fails: 3 in a full removal, 1 when the WebView is kept.
        const auto installer_starts = pc.children_of("setup.exe").size();
        EXPECT_EQ(installer_starts, (updater_stays ? 1u : 2u) + (remove_webview ? 1u : 0u));
        // The registry: what Edge Update still serves stays registered, the browser never does.
        EXPECT_EQ(pc.has_machine_key(update_key), updater_stays);
        EXPECT_FALSE(pc.has_machine_key(update_key + R"(\Clients\)" + browser_app));
        EXPECT_FALSE(pc.has_machine_key(update_key + R"(\ClientState\)" + browser_app));
        EXPECT_FALSE(pc.has_machine_key(update_key + R"(\ClientStateMedium\)" + browser_app));
        // The WebView's registrations follow the WebView and not the updater: with another app
        // served, Edge Update's key stays but the WebView's client key goes.
        EXPECT_EQ(pc.has_machine_key(update_key + R"(\Clients\)" + webview_app), webview_stays);
        EXPECT_EQ(pc.has_machine_key(update_key + R"(\ClientStateMedium\)" + webview_app), webview_stays);
        EXPECT_EQ(pc.has_machine_key(update_key + R"(\Clients\)" + other_app), c.serves_another_app);
        EXPECT_FALSE(pc.has_machine_key(uninstall + R"(\Microsoft Edge)"));
        EXPECT_EQ(pc.has_machine_key(uninstall + R"(\Microsoft EdgeWebView)"), webview_stays);
        EXPECT_EQ(pc.has_machine_key(uninstall + R"(\Microsoft Edge Update)"), updater_stays);
        EXPECT_TRUE(pc.has_machine_key(uninstall + R"(\{90160000-008C-0000-1000-0000000FF1CE})"));
        // The log: the kept updater's line in the services' place, a line per folder removed.
        const auto text = log.text();
        // The search spans two lines, so the updater's line must be followed directly by the first
        // folder's, with no service line in between.
        if (c.updater_line) {
            EXPECT_NE(text.find(" " + std::string(c.updater_line) + "\n Folder: "), std::string::npos);
        }
        EXPECT_EQ(text.find("Updater kept") != std::string::npos, c.updater_line != nullptr);
        EXPECT_EQ(text.find(" Service: edgeupdate\n") != std::string::npos, !updater_stays);
        EXPECT_NE(text.find(" Task: \\MicrosoftEdgeUpdateBrowserReplacementTask\n"), std::string::npos);
        EXPECT_NE(text.find(" Folder: " + edge + "\n"), std::string::npos);
        // An engine folder gets a line of its own only when EdgeCore is thinned out for the
        // WebView. When EdgeCore goes whole, one line for the parent folder stands for all of it,
        // which the next check covers.
        EXPECT_EQ(text.find(core_for_webview) != std::string::npos, c.edge_core_left == webview_engines);
        EXPECT_EQ(text.find(" Folder: " + edge_core + "\n") != std::string::npos, c.edge_core_left.empty());
        EXPECT_EQ(text.find(" Folder: " + edge_update + "\n") != std::string::npos, !updater_stays);
        // The WebView's and the updater's own files went with their installers.
        EXPECT_EQ(freed, c.freed_mb * mb);

        // What stays on purpose is named with why, and is not left; a WebView that failed to go is.
        const auto found = edge_left(pc, remove_webview);
        std::vector<Leftover> left;
        if (c.webview == WebView::uninstall_failed)
            left.push_back({"WebView", edge_webview_folder});
        EXPECT_EQ(found.left, left);
        std::vector<Kept> kept;
        // Only a WebView that was meant to stay belongs in this list; after a failed uninstall it
        // is in the list of things left.
        if (c.webview == WebView::kept)
            kept.push_back({"Folder", edge_webview, for_webview});
        // The reason for EdgeCore can differ from the updater's. With a kept WebView and another
        // app served, all engines stay because of the other programs, while Edge Update's items
        // still give the WebView as the reason. If a folder could not be listed, EdgeCore is not
        // named here at all, and the unread folder appears in not_looked_at.
        if (c.unlisted == Unlisted::none && c.edge_core_left == all_engines)
            kept.push_back({"Folder", edge_core, for_others});
        else if (c.unlisted == Unlisted::none && webview_stays)
            kept.push_back({"Folder", edge_core, for_webview});
        if (updater_stays) {
            for (auto& item : updater_kept(webview_stays ? for_webview : for_others))
                kept.push_back(std::move(item));
        }
        EXPECT_EQ(found.kept, kept);
        std::vector<std::string> not_looked_at;
        for (const auto& place : found.not_looked_at)
            not_looked_at.push_back(place.place);
        if (c.unlisted == Unlisted::none)
            EXPECT_EQ(not_looked_at, std::vector<std::string>{});
        else
            EXPECT_EQ(not_looked_at,
                      std::vector<std::string>{c.unlisted == Unlisted::engine_store ? edge_core : edge_webview_folder});
    }
}

std::string lower(std::string text)
{
    // The parameter is an unsigned char because std::tolower is undefined for negative values
    // other than EOF, and a plain char may be signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The registry ignores letter case, and so does every name the run looks for in it: Edge Update's
// app IDs and the uninstall entries, spelled otherwise by whoever wrote them.
TEST(Leftovers, KeyNamesInAnotherLetterCaseAreFoundAlike)
{
    for (const bool serves_another_app : {false, true}) {
        SCOPED_TRACE(serves_another_app ? "another app served" : "nothing else served");
        SimulatedPc pc;
        RecordingLog log;
        pc.add_file(edge_install_marker);
        pc.add_file(browser_installer);
        // If the IDs were compared by exact spelling, these three would look like other programs,
        // and Edge Update would be kept for no reason.
        for (const auto& app : {lower(browser_app), lower(webview_app), lower(updater_app)})
            pc.add_machine_key(update_key + R"(\Clients\)" + app);
        pc.add_machine_key(update_key + R"(\ClientState\)" + lower(browser_app));
        // The name of the parent key is spelled differently here too, so the match must ignore
        // case along the whole path and not only in the app ID.
        pc.add_machine_key(update_key + R"(\clientstatemedium\)" + lower(webview_app));
        if (serves_another_app)
            pc.add_machine_key(update_key + R"(\Clients\)" + other_app);
        pc.add_machine_key(uninstall + R"(\MICROSOFT EDGE)");
        pc.add_machine_key(uninstall + R"(\microsoft edgewebview)");
        pc.add_machine_key(uninstall + R"(\Microsoft EDGE Update)");

        const auto stays = decide_what_stays(pc);
        EXPECT_EQ(stays.other_programs, serves_another_app ? std::vector<std::string>{other_app} : std::vector<std::string>{});
        // The WebView has a client key on this PC but no files. That registration alone must not
        // make the WebView count as present and hold the updater back.
        EXPECT_FALSE(stays.updater_stays() && !serves_another_app);
        remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

        EXPECT_EQ(pc.has_machine_key(update_key), serves_another_app);
        EXPECT_FALSE(pc.has_machine_key(update_key + R"(\Clients\)" + browser_app));
        EXPECT_FALSE(pc.has_machine_key(update_key + R"(\ClientState\)" + browser_app));
        EXPECT_FALSE(pc.has_machine_key(update_key + R"(\Clients\)" + webview_app));
        EXPECT_FALSE(pc.has_machine_key(update_key + R"(\ClientStateMedium\)" + webview_app));
        EXPECT_EQ(pc.has_machine_key(update_key + R"(\Clients\)" + other_app), serves_another_app);
        EXPECT_FALSE(pc.has_machine_key(uninstall + R"(\Microsoft Edge)"));
        EXPECT_FALSE(pc.has_machine_key(uninstall + R"(\Microsoft EdgeWebView)"));
        // Asked for in the usual spelling although it was added as "Microsoft EDGE Update". That
        // it is found when the updater stays shows that the simulated registry ignores case, which
        // gives the EXPECT_FALSE checks around it their meaning.
        EXPECT_EQ(pc.has_machine_key(uninstall + R"(\Microsoft Edge Update)"), serves_another_app);
        EXPECT_EQ(edge_left(pc, true).left, std::vector<Leftover>{});
    }
}

// Edge Update's record of a kept WebView names the engine it runs, whoever spelled its app ID.
TEST(Leftovers, AKeptWebViewsRecordedEngineIsFoundByItsAppIdInAnyLetterCase)
{
    SimulatedPc pc;
    pc.add_file(edge_webview + R"(\Application\124.0.2478.67\msedgewebview2.exe)");
    pc.add_file(edge_core + R"(\125.0.2535.51\msedge.dll)");
    pc.add_file(edge_core + R"(\123.0.2420.65\msedge.dll)");
    pc.set_machine_value(update_key + R"(\Clients\)" + lower(webview_app), "pv", "125.0.2535.51");

    // 125.0.2535.51 is not in the WebView's folder, so only the pv value protects it. Were the
    // lower-case ID missed, both engines would be listed as unused.
    EXPECT_EQ(decide_what_stays(pc).unused_engines, std::vector<std::string>{edge_core + R"(\123.0.2420.65)"});
}

// What a run could not remove is what the end state names, by the run's own rules.
TEST(Leftovers, ThatStayAreNamedByTheEndStateAndAHeldFileLetsTheRunGoOn)
{
    SimulatedPc pc;
    RecordingLog log;
    install_edge(pc);
    const std::string held = edge_core + R"(\123.0.2420.65\msedge.dll)";
    // The held file blocks its own deletion and therefore that of the folders above it, while the
    // rest of EdgeCore can still go.
    pc.hold_open(held);
    pc.cannot_delete_machine_key(uninstall + R"(\Microsoft Edge)");

    const auto outcome = remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

    const auto entries = log.entries();
    const auto at = std::find(entries.begin(), entries.end(), Entry{" Folder: " + edge_core + "\n", "", 1});
    // An ASSERT, since the lines below read the entries after this one and must not run from the
    // end iterator.
    ASSERT_NE(at, entries.end());
    // The failure follows directly under its folder's line, and the next folder comes right after
    // it: one file in use must not stop the run.
    EXPECT_EQ(*(at + 1), (Entry{" Not removed: " + held + "\n", "red", 1}));
    EXPECT_EQ(*(at + 2), (Entry{" Folder: " + edge_webview + "\n", "", 1}));
    EXPECT_EQ(entries.back().text, "\n\nFinished!\n");
    EXPECT_EQ(below(pc, edge_core), std::vector<std::string>{"123.0.2420.65"});
    // Edge's 200 MB and EdgeCore's 800 without the held 190 make 810 MB. Only what was really
    // deleted counts as freed.
    EXPECT_EQ(outcome.bytes_freed, (200 + 200 + 180 + 210 + 20) * mb);
    EXPECT_EQ(outcome.not_removed, std::vector<std::string>{held});

    // The held file brings up two items, EdgeCore because the folder still stands and the file
    // itself as the cause. The third is the key whose deletion was refused.
    EXPECT_EQ(edge_left(pc, true).left, (std::vector<Leftover>{
                                       {"Folder", edge_core},
                                       {"File", held},
                                       {"Key", "HKLM\\" + uninstall + R"(\Microsoft Edge)"},
                                   }));
    // decide_what_stays is asked afresh after the run. The WebView is gone by now, so the whole of
    // EdgeCore counts as left over, and 190 MB is all that is still in it.
    EXPECT_EQ(edge_left_on_disk(pc, decide_what_stays(pc)), 190 * mb);
}

// Only a folder is an engine version or a leftover folder: a file or a link named as one is no
// folder of Edge's, and what a junction leads to is no part of EdgeCore. A file named as a version
// in the WebView's folder is no version the WebView runs.
TEST(Leftovers, AreFoldersOnlyNeverAFileOrALinkNamedAsOne)
{
    // A version that install_edge does not use, so a mention of it in the log can only come from
    // the case's own file or junction.
    const std::string versioned = "126.0.2592.56";
    const struct {
        const char* what;
        std::function<void(SimulatedPc&)> set_up;
    } cases[] = {
        {"a file named as a version in EdgeCore", [&](SimulatedPc& pc) { pc.add_file(edge_core + "\\" + versioned); }},
        {"a junction named as a version in EdgeCore",
         [&](SimulatedPc& pc) {
             // Lies outside Edge's folders behind the junction, so its survival shows that the
             // removal did not follow the link.
             pc.add_file(R"(C:\Users\Bob\Documents\taxes.xlsx)");
             pc.add_junction(edge_core + "\\" + versioned, R"(C:\Users\Bob\Documents)");
         }},
        {"a file named as a version in the WebView's folder",
         [](SimulatedPc& pc) { pc.add_file(std::string(edge_webview_folder) + R"(\123.0.2420.65)"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        install_edge(pc);
        c.set_up(pc);

        // The WebView is still there, so EdgeCore is listed engine by engine. 123.0.2420.65 must
        // be in the list even in the last case: if the file of that name in the WebView's folder
        // passed for a version, the engine would count as used and stay.
        EXPECT_EQ(edge_leftover_folders(pc, decide_what_stays(pc)), (std::vector<std::string>{edge, edge_core + R"(\123.0.2420.65)",
                                                                       edge_core + R"(\124.0.2478.80)"}));
        // Answering false keeps the WebView. EdgeCore is then thinned out and not removed whole,
        // so an item that is not an engine folder has a reason to remain.
        remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return false; });

        // The case's description decides the expectation: the first two contain "EdgeCore" and put
        // the item there, while the third does not, so there the path must not exist.
        EXPECT_EQ(pc.exists(edge_core + "\\" + versioned), std::string(c.what).find("EdgeCore") != std::string::npos);
        // Only the junction case creates this file; the second half of the condition lets the
        // other cases pass without it.
        EXPECT_TRUE(pc.exists(R"(C:\Users\Bob\Documents\taxes.xlsx)") ||
                    std::string(c.what).find("junction") == std::string::npos);
        EXPECT_EQ(log.text().find(versioned), std::string::npos);
    }
}

// A file where Edge's folder, EdgeCore, the WebView's folder or Edge Update's belongs is no folder
// of theirs: it is left, and no line names it.
TEST(Leftovers, AFileWhereALeftoverFolderBelongsIsNoLeftover)
{
    for (const auto& folder : {edge, edge_core, edge_webview, edge_update}) {
        SCOPED_TRACE(folder);
        SimulatedPc pc;
        RecordingLog log;
        // The file is alone on this PC, with neither marker nor installer, so whatever the look or
        // the run reported would have to come from it.
        pc.add_file(folder);

        EXPECT_EQ(edge_leftover_folders(pc, decide_what_stays(pc)), std::vector<std::string>{});
        const auto outcome =
            remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

        EXPECT_TRUE(pc.is_file(folder));
        EXPECT_EQ(log.text().find(" Folder: " + folder), std::string::npos);
        EXPECT_TRUE(outcome.not_removed.empty());
        EXPECT_EQ(edge_left(pc, true).left, std::vector<Leftover>{});
    }
}

TEST(Leftovers, AreLeftAloneWhileTheBrowserIsThere)
{
    SimulatedPc pc;
    RecordingLog log;
    install_edge(pc);
    // The browser outlives its uninstall for good. The leftovers may only go once it is gone, so
    // the run must free nothing and leave its registrations alone.
    pc.installer.browser_gone_after = std::nullopt;

    const auto outcome = remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

    EXPECT_EQ(outcome.bytes_freed, 0u);
    // The four engine versions and Optimized: not even the old engine that the browser does not
    // use may go at this point.
    EXPECT_EQ(below(pc, edge_core).size(), 5u);
    EXPECT_TRUE(pc.has_machine_key(update_key + R"(\Clients\)" + browser_app));
    EXPECT_TRUE(pc.has_machine_key(uninstall + R"(\Microsoft Edge)"));
    // The paths of EdgeCore, EdgeWebView and EdgeUpdate begin with this same text, so this one
    // search rules out a removal line for any of the four folders.
    EXPECT_EQ(log.text().find(" Folder: " + edge), std::string::npos);
}

TEST(DiskSpace, ReadsInMegabytesThenGigabytes)
{
    EXPECT_EQ(disk_space(0), "0.0 MB");
    // The value is 412.25, which is exact in binary, so a formatter that rounds ties to even would
    // print 412.2 instead.
    EXPECT_EQ(disk_space(412 * mb + mb / 4), "412.3 MB");  // half up
    EXPECT_EQ(disk_space(1023 * mb), "1023.0 MB");
    // The unit changes at exactly 1024 MB, and the number of decimals changes with it from one to
    // two.
    EXPECT_EQ(disk_space(1024 * mb), "1.00 GB");
    // 1300 / 1024 is about 1.2695, which rounds to 1.27.
    EXPECT_EQ(disk_space(1300 * mb), "1.27 GB");
}

// A file is one file however many names it has (hard links: Windows's component store links the
// same engine into several folders). Both figures count it once, by its file ID, and only when
// removing those folders takes its last name: one also linked from a user's folder frees nothing.
TEST(DiskSpace, CountsEachFileOnceAndOnlyWhatRemovingTheFoldersFrees)
{
    SimulatedPc pc;
    RecordingLog log;
    pc.add_file(edge + R"(\Application\124.0.2478.80\msedge.dll)", 100 * mb);
    pc.add_hard_link(edge + R"(\Application\124.0.2478.80\msedge copy.dll)", edge + R"(\Application\124.0.2478.80\msedge.dll)");
    // The third name of the same 100 MB file, now in a second folder that goes. The count has to
    // remember file IDs across folders, because counting per folder would add the 100 MB twice.
    pc.add_hard_link(edge_core + R"(\124.0.2478.80\msedge.dll)", edge + R"(\Application\124.0.2478.80\msedge.dll)");
    pc.add_file(edge_core + R"(\124.0.2478.80\icudtl.dat)", 10 * mb);
    pc.add_file(edge_core + R"(\124.0.2478.80\resources.pak)", 7 * mb);
    // This name lies outside the folders that go, so the data of resources.pak survives the run
    // and its 7 MB are not freed.
    pc.add_hard_link(R"(C:\Users\Bob\Documents\resources.pak)", edge_core + R"(\124.0.2478.80\resources.pak)");

    // 100 MB for msedge.dll, once for its three names, plus 10 MB for icudtl.dat. The run must
    // then report the same 110 MB as freed.
    EXPECT_EQ(edge_left_on_disk(pc, decide_what_stays(pc)), 110 * mb);

    const auto outcome = remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

    EXPECT_EQ(outcome.bytes_freed, 110 * mb);
    EXPECT_TRUE(pc.exists(R"(C:\Users\Bob\Documents\resources.pak)"));
    EXPECT_EQ(edge_left_on_disk(pc, decide_what_stays(pc)), 0u);
}

// --- Edge installed from Microsoft's MSI ---

const std::string legacy_file = R"(C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\MicrosoftEdge.exe)";

// Writes the two values that the run judges a record by. It counts as the browser's MSI only if
// DisplayName is exactly "Microsoft Edge", WindowsInstaller is 1 and the key's name is a product
// code.
void add_msi_record(SimulatedPc& pc, const std::string& name, const std::string& display_name,
                    const std::string& windows_installer)
{
    pc.set_machine_value(uninstall + "\\" + name, "DisplayName", display_name);
    pc.set_machine_value(uninstall + "\\" + name, "WindowsInstaller", windows_installer);
}

// The journal's installer starts, the browser installer's copy and the old Edge file's making,
// in order.
std::vector<std::string> starts(SimulatedPc& pc)
{
    // Keeps only the lines whose order matters here and drops the rest of the journal, so the
    // tests can compare whole sequences without depending on other steps.
    std::vector<std::string> steps;
    for (const auto& line : pc.journal()) {
        if (line.starts_with("run msiexec") || line.starts_with("run setup") || line.starts_with("copy ") ||
            line == "create file " + legacy_file)
            steps.push_back(line);
    }
    return steps;
}

// Runs the uninstall stage alone, without the removal of leftovers that remove_edge adds, so a
// test can look at the PC between the two.
void uninstall_browser_from(SimulatedPc& pc, RecordingLog& log)
{
    EdgeInstallers installers(pc, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"));
    uninstall_browser(pc, log, installers, false);
}

TEST(MsiUninstall, StartsBeforeTheInstallerWithTheOldEdgeFileInPlaceOnlyForAnEdgeRecordWhileTheBrowserIsThere)
{
    // With msiexec, /x uninstalls the product, /qn shows no window and /norestart keeps Windows
    // from restarting by itself.
    const std::string msiexec = "run msiexec.exe /x " + msi_code + " /qn /norestart";
    const std::string installer = "run setup.exe --uninstall --system-level --force-uninstall";
    const std::string legacy = "create file " + legacy_file;
    // Before the MSI's uninstall takes the folder that holds it: the updater's still needs it.
    const std::string copy = std::string("copy ") + browser_installer + R"( to C:\ProgramData\Vexmoor-Test\setup.exe)";
    // The MSI record is tried first, and setup.exe follows only if the browser is still there. The
    // old Edge file has to exist before either starts. With the browser gone already, nothing
    // happens at all, not even the copy.
    const struct {
        const char* what;
        bool marker;
        std::string display_name;
        std::string windows_installer;
        bool msi_removes_browser;
        std::vector<std::string> steps;
    } cases[] = {
        {"an MSI install that takes the browser: no installer after it", true, "Microsoft Edge", "1", true,
         {copy, legacy, msiexec}},
        {"an MSI install the browser outlives: the installer next", true, "Microsoft Edge", "1", false,
         {copy, legacy, msiexec, installer}},
        {"the browser gone already", false, "Microsoft Edge", "1", true, {}},
        {"no Windows Installer record", true, "Microsoft Edge", "0", true, {copy, legacy, installer}},
        {"another product's record", true, "Microsoft Edge WebView2 Runtime", "1", true, {copy, legacy, installer}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        if (c.marker)
            pc.add_file(edge_install_marker);
        pc.add_file(browser_installer);
        add_msi_record(pc, msi_code, c.display_name, c.windows_installer);
        pc.installer.msi_removes_browser = c.msi_removes_browser;

        uninstall_browser_from(pc, log);

        EXPECT_EQ(starts(pc), c.steps);
        const auto msi = pc.children_of("msiexec.exe");
        // Three of the cases never start msiexec, and front() on an empty list would be undefined.
        if (!msi.empty()) {
            EXPECT_EQ(msi.front(), (Child{{R"(C:\Windows\System32\msiexec.exe)", "/x", msi_code, "/qn", "/norestart"},
                                          {},
                                          true,
                                          true,
                                          Stream::inherit,
                                          Stream::inherit,
                                          0,
                                          15 * 60}));
        }
        const auto entries = log.entries();
        ASSERT_FALSE(entries.empty());
        // The result depends on whether the browser was there at the start, not on which installer
        // took it, and it is the first line logged.
        const Entry result = c.marker ? Entry{" Successfully Removed\n\n", "green", 1} : Entry{" Not Found\n\n", "green", 1};
        EXPECT_EQ(entries.front(), result);
    }
}

// Windows Installer names a product's record {8-4-4-4-12 hex digits}; anything else that calls
// itself Microsoft Edge is no MSI product and is never handed to msiexec.
TEST(MsiUninstall, TakesOnlyARecordNamedAsAProductCode)
{
    // Hexadecimal digits may be in either letter case. The other names each break one rule: wrong
    // brackets, a missing brace at either end, a G as the last digit, a plus in place of a dash,
    // one digit too many, and no dashes at all.
    const struct {
        const char* name;
        bool uninstalled;
    } cases[] = {
        {"{1E8F4B3C-7A0D-3C55-9B4E-4F1B0E2C6D7A}", true},
        {"{1e8f4b3c-7a0d-3c55-9b4e-4f1b0e2c6d7a}", true},
        {"(1E8F4B3C-7A0D-3C55-9B4E-4F1B0E2C6D7A)", false},
        {"{1E8F4B3C-7A0D-3C55-9B4E-4F1B0E2C6D7A", false},
        {"1E8F4B3C-7A0D-3C55-9B4E-4F1B0E2C6D7A}", false},
        {"{1E8F4B3C-7A0D-3C55-9B4E-4F1B0E2C6D7G}", false},
        {"{1E8F4B3C+7A0D-3C55-9B4E-4F1B0E2C6D7A}", false},
        {"{1E8F4B3C-7A0D-3C55-9B4E-4F1B0E2C6D7A0}", false},
        {"{1E8F4B3C7A0D3C559B4E4F1B0E2C6D7A}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedPc pc;
        RecordingLog log;
        pc.add_file(edge_install_marker);
        pc.add_file(browser_installer);
        add_msi_record(pc, c.name, "Microsoft Edge", "1");

        uninstall_browser_from(pc, log);

        const auto msi = pc.children_of("msiexec.exe");
        // An ASSERT, because the check below takes the first start and needs it to exist.
        ASSERT_EQ(msi.size(), c.uninstalled ? 1u : 0u);
        if (c.uninstalled) {
            // Index 2 follows the program and /x. The code must arrive exactly as the record
            // spells it, lower-case letters included.
            EXPECT_EQ(msi.front().argv.at(2), c.name);
        }
    }
}

TEST(MsiUninstall, ARecordItLeavesGoesWithTheRestOnceTheBrowserIsGoneAndOnlyAGuidNamesOne)
{
    SimulatedPc pc;
    RecordingLog log;
    pc.add_file(edge_install_marker);
    pc.add_file(browser_installer);
    add_msi_record(pc, msi_code, "Microsoft Edge", "1");
    // Has the right name and values, but its key is not a product code. It may go as a leftover
    // key, yet it must not lead to a start of msiexec.
    add_msi_record(pc, "Microsoft Edge", "Microsoft Edge", "1");
    // Lets the simulated MSI uninstall succeed without deleting its own record, which leaves that
    // key for the next stage.
    pc.installer.msi_leaves_record = true;

    uninstall_browser_from(pc, log);
    EXPECT_EQ(pc.children_of("msiexec.exe").size(), 1u);
    // Only the uninstall has run so far, so Edge's folder still stands with the installer in it,
    // and both records are named, the one under the product code included.
    EXPECT_EQ(edge_left(pc, true).left,
              (std::vector<Leftover>{{"Folder", edge}, {"File", browser_installer},
                                     {"Key", "HKLM\\" + uninstall + R"(\Microsoft Edge)"},
                                     {"Key", "HKLM\\" + uninstall + "\\" + msi_code}}));

    // The decision is made after the uninstall, because it depends on what is on the PC at that
    // point. This stage then takes the MSI's record along with everything else that was just
    // listed.
    remove_leftovers(pc, log, decide_what_stays(pc));
    EXPECT_FALSE(pc.has_machine_key(uninstall + "\\" + msi_code));
    EXPECT_EQ(edge_left(pc, true).left, std::vector<Leftover>{});
}

}  // namespace
}  // namespace vexmoor::test
