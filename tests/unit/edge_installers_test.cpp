#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_error.h"
#include "removal/edge_installers.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

using Strings = std::vector<std::string>;

// For the browser this folder is searched before EdgeCore. For the WebView its own folder comes
// first, then EdgeCore, and after those the browser's copy, src, is used.
const std::string edge = R"(C:\Program Files (x86)\Microsoft\Edge\Application)";
const std::string webview = R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application)";
const std::string core = R"(C:\Program Files (x86)\Microsoft\EdgeCore)";
const std::string updater_exe = R"(C:\Program Files (x86)\Microsoft\EdgeUpdate\MicrosoftEdgeUpdate.exe)";
// The folder handed to the chooser for its copies. The installers are started from here and not
// from where Edge keeps them.
const std::string resources = R"(C:\ProgramData\Vexmoor-Test)";
const std::string src = resources + R"(\setup.exe)";
// A name of its own, so that the WebView's copy does not take the place of src.
const std::string webview_copy = resources + R"(\webview-setup.exe)";
// A standard user of the PC.
const std::string mallory = "S-1-5-21-1004336348-1177238915-682003330-1002";

std::string installer(const std::string& product, const std::string& version)
{
    // For edge and 124.0.2478.80 this gives C:\Program Files
    // (x86)\Microsoft\Edge\Application\124.0.2478.80\Installer\setup.exe.
    return product + "\\" + version + R"(\Installer\setup.exe)";
}

std::string copied(const std::string& from, const std::string& to)
{
    // Has to match the journal's wording to the letter, since whole lines are compared.
    return "copy " + from + " to " + to;
}

// Which installer each use runs, where Edge's installations keep theirs: the journal's copies
// show what was taken from where, the starts which copy ran.
TEST(EdgeInstallers, ChoosesEachUsesInstallerByVersionNumberFromPlainFilesOnly)
{
    const struct {
        const char* what;
        std::function<void(SimulatedPc&)> pc;
        bool marker = true;
        bool updater = false;
        bool webview_folder = false;
        Strings copies;
        Strings started;
        std::optional<std::string> error = std::nullopt;  // what the StartError that ends the stage says
    } cases[] = {
        {"versions compared number by number, not as text",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "124.0.2478.80"));
             pc.add_file(installer(edge, "99.0.1150.55"));
         },
         true, false, false, {copied(installer(edge, "124.0.2478.80"), src)}, {src}},
        {"the higher one where the lower is listed first",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "125.0.2535.51"));
             pc.add_file(installer(edge, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(edge, "125.0.2535.51"), src)}, {src}},
        {"a higher number further right",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "124.0.2478.100"));
             pc.add_file(installer(edge, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(edge, "124.0.2478.100"), src)}, {src}},
        {"names that are no version passed by",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "99.0.1150.55"));
             for (const char* name : {"SetupMetrics", "125.0.2535", "125.0.2535.", "125.0.2535.51.1", "v125.0.2535.51", "125.0.2535.x",
                                      "125..2535.51", "125.0.2535.51 ", "125.0.2535.-51", "1250000000.0.0.0"})
                 pc.add_file(installer(edge, name));
         },
         true, false, false, {copied(installer(edge, "99.0.1150.55"), src)}, {src}},
        {"a link in setup.exe's place passed by",
         [](SimulatedPc& pc) {
             pc.add_file(R"(C:\Users\Mallory\planted.exe)");
             pc.add_link(installer(edge, "125.0.2535.51"), R"(C:\Users\Mallory\planted.exe)");
             pc.add_file(installer(edge, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(edge, "124.0.2478.80"), src)}, {src}},
        {"a folder in setup.exe's place passed by",
         [](SimulatedPc& pc) {
             pc.add_folder(installer(edge, "125.0.2535.51"));
             pc.add_file(installer(edge, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(edge, "124.0.2478.80"), src)}, {src}},
        {"a version folder that is a link passed by",
         [](SimulatedPc& pc) {
             pc.add_file(R"(C:\Users\Mallory\125\Installer\setup.exe)");
             pc.add_link(edge + R"(\125.0.2535.51)", R"(C:\Users\Mallory\125)");
             pc.add_file(installer(edge, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(edge, "124.0.2478.80"), src)}, {src}},
        // The copy reads the owner through the handle it copies from; the simulated copy as well.
        {"an installer another user owns passed by",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "125.0.2535.51"));
             pc.set_owner(installer(edge, "125.0.2535.51"), mallory);
             pc.add_file(installer(edge, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(edge, "124.0.2478.80"), src)}, {src}},
        {"EdgeCore's where Edge's only installer is another user's",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "124.0.2478.80"));
             pc.set_owner(installer(edge, "124.0.2478.80"), mallory);
             pc.add_file(installer(core, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(core, "124.0.2478.80"), src)}, {src}},
        // Users can read setup.exe, and so hold it open sharing nothing.
        {"the newest installer held sharing nothing passed by",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "125.0.2535.51"));
             pc.hold_open(installer(edge, "125.0.2535.51"));
             pc.add_file(installer(edge, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(edge, "124.0.2478.80"), src)}, {src}},
        // ... or lock a range of its bytes, past the start a first look reads.
        {"the newest installer locked past its first piece passed by",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "125.0.2535.51"), 3 * 64 * 1024);
             pc.lock_range(installer(edge, "125.0.2535.51"));
             pc.add_file(installer(edge, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(edge, "124.0.2478.80"), src)}, {src}},
        {"one TrustedInstaller or the run's own account owns taken",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "125.0.2535.51"));
             pc.set_owner(installer(edge, "125.0.2535.51"), pc.account_sid());
             pc.add_file(installer(webview, "125.0.2535.51"));
             pc.set_owner(installer(webview, "125.0.2535.51"),
                          "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464");
         },
         true, false, true,
         {copied(installer(edge, "125.0.2535.51"), src), copied(installer(webview, "125.0.2535.51"), webview_copy)},
         {src, webview_copy}},
        {"none but another user's, the marker present",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "124.0.2478.80"));
             pc.set_owner(installer(edge, "124.0.2478.80"), mallory);
         },
         true, false, false, {}, {},
         R"(No Edge installer to start: no <version>\Installer\setup.exe in )" + edge + " or " + core},
        {"a version folder that is a junction passed by",
         [](SimulatedPc& pc) {
             pc.add_file(R"(C:\Users\Mallory\125\Installer\setup.exe)");
             pc.add_junction(edge + R"(\125.0.2535.51)", R"(C:\Users\Mallory\125)");
             pc.add_file(installer(edge, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(edge, "124.0.2478.80"), src)}, {src}},
        {"EdgeCore's where Edge's version folders hold none",
         [](SimulatedPc& pc) {
             pc.add_file(edge + R"(\124.0.2478.80\msedge.dll)");
             pc.add_file(installer(core, "124.0.2478.80"));
         },
         true, false, false, {copied(installer(core, "124.0.2478.80"), src)}, {src}},
        {"Edge's own before a higher one of EdgeCore's",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "124.0.2478.80"));
             pc.add_file(installer(core, "125.0.2535.51"));
         },
         true, false, false, {copied(installer(edge, "124.0.2478.80"), src)}, {src}},
        {"none found, the marker present",
         [](SimulatedPc& pc) { pc.add_file(edge + R"(\124.0.2478.80\msedge.dll)"); },
         true, false, false, {}, {},
         R"(No Edge installer to start: no <version>\Installer\setup.exe in )" + edge + " or " + core},
        {"none found, the marker absent", [](SimulatedPc&) {}, false, false, false, {}, {}},
        {"the WebView's own",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "124.0.2478.80"));
             pc.add_file(installer(webview, "124.0.2478.80"));
             pc.add_file(installer(webview, "99.0.1150.55"));
             pc.add_file(installer(core, "125.0.2535.51"));
         },
         true, false, true,
         {copied(installer(edge, "124.0.2478.80"), src), copied(installer(webview, "124.0.2478.80"), webview_copy)},
         {src, webview_copy}},
        {"the WebView's from EdgeCore where its own folder holds none",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "124.0.2478.80"));
             pc.add_file(webview + R"(\124.0.2478.80\msedgewebview2.exe)");
             pc.add_file(installer(core, "124.0.2478.80"));
         },
         true, false, true,
         {copied(installer(edge, "124.0.2478.80"), src), copied(installer(core, "124.0.2478.80"), webview_copy)},
         {src, webview_copy}},
        {"src for a WebView without an installer of its own",
         [](SimulatedPc& pc) { pc.add_file(installer(edge, "124.0.2478.80")); }, true, false, true,
         {copied(installer(edge, "124.0.2478.80"), src)}, {src, src}},
        {"src, looked for only now, for the WebView of a PC without the browser",
         [](SimulatedPc& pc) { pc.add_file(installer(edge, "124.0.2478.80")); }, false, false, true,
         {copied(installer(edge, "124.0.2478.80"), src)}, {src}},
        {"no installer anywhere for the WebView",
         [](SimulatedPc&) {}, false, false, true, {}, {},
         R"(No Edge installer to start: no <version>\Installer\setup.exe in )" + webview + ", " + edge + " or " + core},
        {"the updater with the browser's copy, its original gone with the browser",
         [](SimulatedPc& pc) {
             pc.add_file(installer(edge, "124.0.2478.80"));
             pc.on_program("setup.exe", [](const ProcessRequest& request, SimulatedPc& machine) {
                 if (machine.exists(edge))
                     machine.remove_tree(edge);
                 return machine.default_tool(request);
             });
         },
         true, true, false, {copied(installer(edge, "124.0.2478.80"), src)}, {src, src}},
        {"the updater with no installer anywhere: passed by", [](SimulatedPc&) {}, false, true, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        c.pc(pc);
        if (c.marker)
            pc.add_file(edge_install_marker);
        if (c.updater)
            pc.add_file(updater_exe);
        if (c.webview_folder)
            pc.add_folder(webview);
        pc.journal().clear();
        EdgeInstallers installers(pc, copies_into(pc, resources));

        std::optional<std::string> error;
        try {
            uninstall_browser(pc, log, installers, c.webview_folder);
        } catch (const StartError& e) {
            error = e.what();
        }

        EXPECT_EQ(error, c.error);
        Strings copies;
        for (const auto& line : pc.journal()) {
            if (line.starts_with("copy "))
                copies.push_back(line);
        }
        EXPECT_EQ(copies, c.copies);
        Strings started;
        for (const auto& child : pc.children()) {
            if (!child.argv.empty())
                started.push_back(child.argv.front());
        }
        EXPECT_EQ(started, c.started);
    }
}

}  // namespace
}  // namespace vexmoor::test
