/*
 * Checks which of the places where Windows shows or starts the browser go once it is removed:
 * registry entries, the elevation service and taskbar pins. A command in the registry is judged by
 * the program it names, and nothing goes while the browser is still there. The removal tests set
 * up a fresh SimulatedPc, tell its installer whether the browser goes, run remove_edge, and then
 * look at the keys, the files and the log. edge_left is asked too, for it has to agree with
 * remove_edge on what is the browser's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "removal/end_state.h"
#include "removal/remove_edge.h"
#include "removal/shown_browser.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

const std::string edge_command = R"("C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe" --single-argument %1)";
// This folder's name begins with the browser's own, Edge, so comparing the start of the path
// without the backslash after it would take Edge Beta for the browser.
const std::string beta_command =
    R"("C:\Program Files (x86)\Microsoft\Edge Beta\Application\msedge.exe" --single-argument %1)";
const std::string firefox_command = R"("C:\Program Files\Mozilla Firefox\firefox.exe" -osint -url "%1")";
const std::string elevation_service = R"(SYSTEM\CurrentControlSet\Services\MicrosoftEdgeElevationService)";

// The program is first picked out of the command line, then its folder is judged. Case and blanks
// around the command do not matter, but a path that would have to be resolved first is refused,
// even one like \Edge\.\Application that leads back into the folder.
TEST(ShownBrowser, IsTheBrowsersOnlyWhereItsProgramLiesInTheBrowsersFolder)
{
    const struct {
        std::string command;
        bool browsers;
    } cases[] = {
        {edge_command, true},
        {R"("c:\program files (x86)\MICROSOFT\EDGE\Application\124.0.2478.80\elevation_service.exe")", true},
        // App Paths: a bare path, and one with arguments after it.
        {R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)", true},
        {R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe --profile-directory=Default)", true},
        {"  " + edge_command + "  ", true},
        {beta_command, false},
        {R"("C:\Program Files (x86)\Microsoft\Edge Dev\Application\msedge.exe" %1)", false},
        {R"("C:\Program Files (x86)\Microsoft\Edge SxS\Application\msedge.exe" %1)", false},
        {R"("C:\Program Files (x86)\Microsoft\EdgeCore\124.0.2478.80\msedge.exe" %1)", false},
        {firefox_command, false},
        // A step back out of the folder, or a separator Windows also reads, names another place.
        {R"("C:\Program Files (x86)\Microsoft\Edge\..\Edge Beta\Application\msedge.exe" %1)", false},
        {R"("C:\Program Files (x86)\Microsoft\Edge\.\Application\msedge.exe" %1)", false},
        {R"("C:\Program Files (x86)\Microsoft\Edge\Application/../../Edge Beta/msedge.exe" %1)", false},
        {R"("C:\Program Files (x86)\Microsoft\Edge\\Application\msedge.exe" %1)", false},
        // Windows drops a final dot or blank from a name: the name written is not the one opened.
        {R"("C:\Program Files (x86)\Microsoft\Edge\Application.\msedge.exe" %1)", false},
        {R"("C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe " %1)", false},
        {R"("C:\Program Files (x86)\Microsoft\Edge\")", false},
        {R"("C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)", false},  // no closing quote
        // Unquoted, the program ends at the first ".exe" that ends a word, not inside one.
        {R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exes\..\..\..\Edge Beta\Application\msedge.exe %1)",
         false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // A wrong true would cost another program its registration, while a wrong false only
        // leaves one behind; a doubtful path is therefore false.
        EXPECT_EQ(names_browser_program(c.command), c.browsers);
    }
}

// Where the judged value stands, and what goes with it when the browser's.
struct Registered {
    const char* what;
    std::string judged_key;
    std::string judged_value;
    // The key that has to disappear, which can be an ancestor of the judged one: the command in
    // MSEdgeHTM\shell\open\command decides about MSEdgeHTM, three levels up. For App Paths and the
    // service both are the same key.
    std::string goes;
};

const Registered registered[] = {
    {"Default apps' entry", R"(SOFTWARE\Clients\StartMenuInternet\Microsoft Edge\shell\open\command)", "",
     R"(SOFTWARE\Clients\StartMenuInternet\Microsoft Edge)"},
    {"Default apps' entry, 32-bit view",
     R"(SOFTWARE\WOW6432Node\Clients\StartMenuInternet\Microsoft Edge\shell\open\command)", "",
     R"(SOFTWARE\WOW6432Node\Clients\StartMenuInternet\Microsoft Edge)"},
    {"web pages' program ID", R"(SOFTWARE\Classes\MSEdgeHTM\shell\open\command)", "", R"(SOFTWARE\Classes\MSEdgeHTM)"},
    {"PDFs' program ID", R"(SOFTWARE\Classes\MSEdgePDF\shell\open\command)", "", R"(SOFTWARE\Classes\MSEdgePDF)"},
    {"web archives' program ID", R"(SOFTWARE\Classes\MSEdgeMHT\shell\open\command)", "", R"(SOFTWARE\Classes\MSEdgeMHT)"},
    {"Run's msedge", R"(SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe)", "",
     R"(SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe)"},
    {"Run's msedge, 32-bit view", R"(SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe)", "",
     R"(SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe)"},
    {"the elevation service", elevation_service, "ImagePath", elevation_service},
};

// Gives the PC a browser before any registration is added. edge_left counts the marker as one
// leftover, which the expected counts below include.
void install_browser(SimulatedPc& pc)
{
    pc.add_file(edge_install_marker);
    pc.add_file(browser_installer);
    pc.add_folder(R"(C:\Users\Alice)");
}

// Eight registrations, four programs and the browser gone or not make 64 runs. The key's name
// alone must not decide: MSEdgeHTM stays where its command starts Firefox.
TEST(ShownBrowser, EachRegistrationGoesOnceTheBrowserIsGoneOnlyWhereItNamesTheBrowser)
{
    const struct {
        const char* what;
        std::string program;
        bool goes;
    } programs[] = {
        {"the browser's", edge_command, true},
        {"the browser's, in capitals", R"("C:\PROGRAM FILES (X86)\MICROSOFT\EDGE\APPLICATION\MSEDGE.EXE" %1)", true},
        {"Edge Beta's", beta_command, false},
        {"another browser's", firefox_command, false},
    };
    for (const auto& item : registered) {
        for (const auto& program : programs) {
            SCOPED_TRACE(std::string(item.what) + ": " + program.what);
            for (const bool browser_gone : {true, false}) {
                SimulatedPc pc;
                RecordingLog log;
                install_browser(pc);
                // 0 has the browser go and nullopt has it stay; while it stays, even its own
                // registrations must be kept.
                pc.installer.browser_gone_after = browser_gone ? std::optional<int>(0) : std::nullopt;
                // The ImagePath value alone does not make the service known to the service
                // manager. Without this step the key would still go, but the log would have no
                // line for it.
                if (item.goes == elevation_service)
                    pc.add_service("MicrosoftEdgeElevationService");
                pc.set_machine_value(item.judged_key, item.judged_value, program.program);
                // Before the run: the browser's marker, and the registration where it is the browser's.
                const auto left_before = edge_left(pc, true).left.size();

                remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

                const bool goes = browser_gone && program.goes;
                EXPECT_EQ(pc.has_machine_key(item.goes), !goes);
                // The leading space and the line end tie the match to the service's own line,
                // which must be absent in the rows for other registrations.
                EXPECT_EQ(log.text().find(" Service: MicrosoftEdgeElevationService\n") != std::string::npos,
                          goes && item.goes == elevation_service);
                // Counted before the run, so browser_gone has no part in it: the marker is one,
                // and the registration is the second where its command names the browser.
                EXPECT_EQ(left_before, program.goes ? 2u : 1u);
                if (browser_gone) {
                    // Another program's registration may still stand here, yet the list is empty:
                    // what is not the browser's does not count as left.
                    EXPECT_EQ(edge_left(pc, true).left, std::vector<Leftover>{});
                }
            }
        }
    }
}

// The service's line says sc deleted it; a key the service manager does not know goes unnamed.
TEST(ShownBrowser, TheElevationServicesLineStandsOnlyWhereScDeletedIt)
{
    SimulatedPc pc;
    RecordingLog log;
    install_browser(pc);
    pc.installer.browser_gone_after = 0;
    pc.set_machine_value(elevation_service, "ImagePath", edge_command);

    remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

    EXPECT_FALSE(pc.has_machine_key(elevation_service));
    // The bare name is searched for, so a line of any other wording that names the service fails
    // too.
    EXPECT_EQ(log.text().find("MicrosoftEdgeElevationService"), std::string::npos);
}

// The value names the browser's entry; it goes with an entry that is the browser's or gone, and
// stays while another program's stands there or it names another entry.
TEST(ShownBrowser, TheRegisteredApplicationsValueGoesWithTheEntryItNames)
{
    const struct {
        const char* what;
        std::string names;
        std::string entry_command;  // empty: no entry
        bool goes;
    } cases[] = {
        {"the browser's entry", R"(Software\Clients\StartMenuInternet\Microsoft Edge\Capabilities)", edge_command, true},
        {"an entry gone already", R"(SOFTWARE\CLIENTS\STARTMENUINTERNET\MICROSOFT EDGE\Capabilities)", "", true},
        {"another program's entry in its place", R"(Software\Clients\StartMenuInternet\Microsoft Edge\Capabilities)",
         beta_command, false},
        {"another entry", R"(Software\Clients\StartMenuInternet\Microsoft Edge Beta\Capabilities)", "", false},
    };
    // The value's path says plain Software in both views but is meant within the value's own view.
    // In the WOW6432Node round, Edge Beta's entry stands only under WOW6432Node; looked for under
    // plain SOFTWARE it would seem gone, and the value would be removed although another program's
    // entry is there.
    for (const auto& software : {std::string("SOFTWARE"), std::string(R"(SOFTWARE\WOW6432Node)")}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(software + ": " + c.what);
            SimulatedPc pc;
            RecordingLog log;
            install_browser(pc);
            const std::string values = software + R"(\RegisteredApplications)";
            pc.set_machine_value(values, "Microsoft Edge", c.names);
            // A neighbour in the same key: the browser's value has to go by itself, not the key
            // with what other programs keep in it.
            pc.set_machine_value(values, "Firefox-308046B0AF4A39CB", R"(Software\Clients\StartMenuInternet\Firefox)");
            // An empty command makes no entry at all, not an entry whose command is empty.
            if (!c.entry_command.empty())
                pc.set_machine_value(software + R"(\Clients\StartMenuInternet\Microsoft Edge\shell\open\command)", "",
                                     c.entry_command);

            remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

            EXPECT_EQ(pc.machine_value(values, "Microsoft Edge").has_value(), !c.goes);
            EXPECT_TRUE(pc.machine_value(values, "Firefox-308046B0AF4A39CB").has_value());
        }
    }
}

TEST(ShownBrowser, TheEndStateNamesEachUnderItsKind)
{
    SimulatedPc pc;
    install_browser(pc);
    pc.installer.browser_gone_after = std::nullopt;
    // The service's row sets its ImagePath without add_service, so edge_left has to find the
    // service through the registry. remove_edge does not run in this test.
    for (const auto& item : registered)
        pc.set_machine_value(item.judged_key, item.judged_value, edge_command);
    pc.set_machine_value(R"(SOFTWARE\RegisteredApplications)", "Microsoft Edge",
                         R"(Software\Clients\StartMenuInternet\Microsoft Edge\Capabilities)");
    const std::string pin =
        R"(C:\Users\Alice\AppData\Roaming\Microsoft\Internet Explorer\Quick Launch\User Pinned\TaskBar\Microsoft Edge.lnk)";
    pc.add_file(pin);

    const auto left = edge_left(pc, true).left;

    // Kind and name must match together and exactly, so a key listed as a value, or one without
    // its HKLM prefix, is not found.
    const auto names = [&](const std::string& what, const std::string& name) {
        return std::ranges::find(left, Leftover{what, name}) != left.end();
    };
    EXPECT_TRUE(names("Service", "MicrosoftEdgeElevationService"));
    EXPECT_TRUE(names("Key", R"(HKLM\SOFTWARE\Clients\StartMenuInternet\Microsoft Edge)"));
    EXPECT_TRUE(names("Key", R"(HKLM\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe)"));
    EXPECT_TRUE(names("Key", R"(HKLM\SOFTWARE\Classes\MSEdgePDF)"));
    EXPECT_TRUE(names("Value", R"(HKLM\SOFTWARE\RegisteredApplications\Microsoft Edge)"));
    EXPECT_TRUE(names("Shortcut", pin));
    // Marker, service, seven keys, value and pin make 11. The total catches a leftover listed
    // twice or missed by the checks above, which look at three of the seven keys; a row added to
    // registered changes it.
    EXPECT_EQ(left.size(), 1u + 1u + 7u + 1u + 1u);  // the browser's marker too
}

TEST(ShownBrowser, TaskbarPinsGoAsTheDesktopShortcutsDoOnceTheBrowserIsGone)
{
    const std::string pinned = R"(AppData\Roaming\Microsoft\Internet Explorer\Quick Launch\User Pinned\TaskBar\)";
    const std::string alice = R"(C:\Users\Alice\)" + pinned + "Microsoft Edge.lnk";
    const std::string bob = R"(C:\Users\Bob\)" + pinned + "Microsoft Edge.lnk";
    const std::string bobs_beta = R"(C:\Users\Bob\)" + pinned + "Microsoft Edge Beta.lnk";
    const std::string held = R"(C:\Users\Carol\)" + pinned + "Microsoft Edge.lnk";
    const std::string elsewhere = R"(C:\Elsewhere\Microsoft Edge.lnk)";
    for (const bool browser_gone : {true, false}) {
        SCOPED_TRACE(browser_gone ? "browser gone" : "browser still there");
        SimulatedPc pc;
        RecordingLog log;
        install_browser(pc);
        pc.installer.browser_gone_after = browser_gone ? std::optional<int>(0) : std::nullopt;
        for (const auto& path : {alice, bob, bobs_beta, held, elsewhere})
            pc.add_file(path);
        // An open file cannot be deleted here, so this pin stays and has to be reported, while the
        // other users' pins must still go.
        pc.hold_open(held);
        // This user's pin is a link to a file outside the taskbar folder. Whatever becomes of the
        // link, the file it leads to must stay, which the check on elsewhere covers.
        pc.add_link(R"(C:\Users\Mallory\)" + pinned + "Microsoft Edge.lnk", elsewhere);

        remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

        EXPECT_EQ(pc.exists(alice), !browser_gone);
        EXPECT_EQ(pc.exists(bob), !browser_gone);
        EXPECT_TRUE(pc.exists(bobs_beta));
        EXPECT_TRUE(pc.exists(held));
        EXPECT_TRUE(pc.exists(elsewhere));
        const auto entries = log.entries();
        EXPECT_EQ(std::ranges::count(entries, Entry{" Not removed: " + held + "\n", "red", 1}), browser_gone ? 1 : 0);
        // A pin that went is not named in the log, and neither is one kept because the browser
        // stays.
        EXPECT_EQ(log.text().find(alice), std::string::npos);
    }
}

}  // namespace
}  // namespace vexmoor::test
