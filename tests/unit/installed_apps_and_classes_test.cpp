/*
 * Checks which registry keys, registry values and services count as Edge's own, by running
 * installed_apps_and_classes, edge_left and remove_edge against a SimulatedPc. A test fills a
 * simulated registry, often on top of the baseline from windows_classes, and compares what is
 * found with what should go. The verdict turns on a key's name together with the program its
 * command starts, so the quoted paths below are shared inputs, with Edge Beta's near-identical
 * ones as counterexamples. Where a test also runs the removal, it calls edge_left first, because
 * the run changes the same simulated PC that the look reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "removal/edge_footprint.h"
#include "removal/end_state.h"
#include "removal/installed_apps_and_classes.h"
#include "removal/remove_edge.h"
#include "removal/shown_browser.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor {

// GoogleTest finds this printer by argument-dependent lookup, so it stands in the namespace of
// Registration and not in the nested test namespace. Without it a failed comparison would print
// raw bytes instead of the key and the value's name.
void PrintTo(const Registration& registration, std::ostream* os)
{
    *os << registration.key << (registration.value ? " value " + *registration.value : std::string());
}

namespace test {
namespace {

// The quotes are part of the string, because the path holds spaces. Arguments are appended after
// the closing quote, so edge + " --x" is a complete command line.
const std::string edge = R"("C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe")";
const std::string edge_proxy = R"("C:\Program Files (x86)\Microsoft\Edge\Application\msedge_proxy.exe")";
const std::string beta = R"("C:\Program Files (x86)\Microsoft\Edge Beta\Application\msedge.exe")";
const std::string beta_proxy = R"("C:\Program Files (x86)\Microsoft\Edge Beta\Application\msedge_proxy.exe")";
const std::string firefox = R"("C:\Program Files\Mozilla Firefox\firefox.exe" -osint -url "%1")";
const std::string contoso = R"("C:\Program Files\Contoso\contoso.exe" "%1")";
// Starts setup.exe below Edge's Application folder, not msedge.exe, so an entry with this command
// is not one that installed_apps_and_classes should return.
const std::string browser_setup =
    R"("C:\Program Files (x86)\Microsoft\Edge\Application\124.0.2478.80\Installer\setup.exe" --uninstall)";
// Begins with a space so that it can follow a quoted program directly. Its --app-id switch
// matters: the cases that give a web+ protocol key a command without that switch expect the key to
// stay.
const std::string web_app = " --profile-directory=Default --app-id=agimnkijcaahngcdmfeangaknmldooml";

const std::string machine_classes = R"(HKLM\SOFTWARE\Classes)";
const std::string user_classes = R"(HKCU\SOFTWARE\Classes)";
const std::string installed_apps = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall)";
const std::string open_command = R"(\shell\open\command)";

// What Windows itself defines in HKLM's Classes on every PC, whatever its commands start.
void windows_classes(SimulatedPc& pc)
{
    // The commands start Edge on purpose: a rule that judged by the command alone would list these
    // keys. "Applications" is among them because it also holds the msedge.exe subkey that may go,
    // and the container must not go with it.
    for (const char* name : {"http", "https", "mailto", "htmlfile", "Applications"})
        pc.set_registry_value(machine_classes + "\\" + name + open_command, "", edge + R"( --single-argument %1)");
    pc.set_registry_value(machine_classes + R"(\.htm)", "", "htmlfile");
}

// Compares whole registrations, so a caller passes std::nullopt as the value to ask for an entire
// key, and a value's name to ask for that one value.
bool finds(const std::vector<Registration>& found, const Registration& registration)
{
    return std::ranges::find(found, registration) != found.end();
}

TEST(InstalledAppsAndClasses, AnInstalledAppsEntryGoesWhereItsUninstallStringStartsTheBrowsersProgram)
{
    const std::string hklm = R"(HKLM\)" + installed_apps;
    // On 64-bit Windows a 32-bit program's writes to HKLM\SOFTWARE land under WOW6432Node, so HKLM
    // holds two Uninstall lists and both have to be read.
    const std::string hklm_32 = R"(HKLM\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall)";
    const std::string hkcu = R"(HKCU\)" + installed_apps;
    // The unquoted case is the awkward one to parse: its path holds spaces, so cutting the command
    // at the first space would give C:\Program and miss msedge.exe. Edge Beta's case ends in the
    // same file name, so the folder has to be compared as well.
    const struct {
        const char* what;
        std::string entry;
        std::string uninstall;  // empty: no UninstallString
        bool goes;
    } cases[] = {
        {"a user's web app", hkcu + R"(\0a1b2c3d4e5f)",
         edge + " --uninstall-app-id=agimnkij --profile-directory=Default", true},
        {"a web app in the native view", hklm + R"(\9f8e7d6c)", edge + " --uninstall-app-id=agimnkij", true},
        {"a web app in the 32-bit view", hklm_32 + R"(\9f8e7d6c)", edge + " --uninstall-app-id=agimnkij", true},
        {"unquoted", hkcu + R"(\unquoted)",
         R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe --uninstall-app-id=agimnkij)", true},
        {"Edge Beta's web app", hkcu + R"(\0a1b2c3d4e5f)", beta + " --uninstall-app-id=agimnkij", false},
        {"another program's", hkcu + R"(\Spotify)",
         R"("C:\Users\Alice\AppData\Roaming\Spotify\Spotify.exe" /uninstall)", false},
        {"the WebView's", hklm_32 + R"(\Microsoft EdgeWebView)",
         R"("C:\Program Files (x86)\Microsoft\EdgeWebView\Application\124.0.2478.80\Installer\setup.exe" --uninstall)",
         false},
        {"no uninstall string", hkcu + R"(\0a1b2c3d4e5f)", "", false},
        // The browser's own goes with what the uninstall leaves, decided there.
        {"the browser's own", hklm_32 + R"(\Microsoft Edge)", browser_setup, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        // A DisplayName still creates the key, so this case shows an entry that exists but has no
        // UninstallString to judge it by.
        if (c.uninstall.empty())
            pc.set_registry_value(c.entry, "DisplayName", "Outlook (PWA)");
        else
            pc.set_registry_value(c.entry, "UninstallString", c.uninstall);

        // A Registration without a value stands for the whole key. In a case that goes, the result
        // must be exactly this one entry, so a further registration fails the test as a missing
        // one does.
        const std::vector<Registration> entry = {{c.entry, std::nullopt}};
        EXPECT_EQ(installed_apps_and_classes(pc) == entry, c.goes);
    }
}

TEST(InstalledAppsAndClasses, AClassesKeyGoesOnlyWhereItIsEdgesOwnAndStartsTheBrowsersProgram)
{
    // Among the protocols only the web+ ones may go, a prefix the HTML standard sets aside for
    // websites' own schemes, while http, mailto and irc stay even with a web app's command. The
    // switch --not--app-id=agimnkij contains the text --app-id inside another switch, so a plain
    // substring search would wrongly take that key.
    const struct {
        const char* what;
        // A std::string and not a C string, because the last case's name holds a NUL.
        // "MSEdgeHTM.A" has 11 characters, and the NUL and the "B" bring it to the 13 passed as
        // the length; without that length the name would end at the NUL.
        std::string key;
        std::string command;
        bool goes;
    } cases[] = {
        {"the browser's program ID", machine_classes + R"(\MSEdgeHTM)", edge + " --single-argument %1", true},
        {"in another letter case", machine_classes + R"(\msedgepdf)", edge + " --single-argument %1", true},
        {"a user's own", user_classes + R"(\MSEdgeHTM.ZQ4NMRWBBD3YCS7FPG3HQVKZBE)", edge + " --single-argument %1",
         true},
        {"a web app's program ID", user_classes + R"(\MSEdge.4015302945)", edge_proxy + web_app + " --file-handler",
         true},
        {"a web app's protocol", user_classes + R"(\web+mastodon)",
         edge_proxy + web_app + R"( --protocol-launch "%1")", true},
        {"what Open with knows of msedge.exe", machine_classes + R"(\Applications\msedge.exe)", edge + R"( "%1")",
         true},
        {"... in a user's Classes", user_classes + R"(\Applications\msedge.exe)", edge + R"( "%1")", true},
        {"Edge Beta's program ID", machine_classes + R"(\MSEdgeBHTML)", beta + " --single-argument %1", false},
        {"Edge Beta's web app", user_classes + R"(\web+mastodon)", beta_proxy + web_app, false},
        {"Edge Beta's msedge.exe", machine_classes + R"(\Applications\msedge.exe)", beta + R"( "%1")", false},
        {"another browser's", machine_classes + R"(\FirefoxHTML-308046B0AF4A39CB)", firefox, false},
        {"another program's", user_classes + R"(\Contoso.Document)", contoso, false},
        {"Windows's own", machine_classes + R"(\htmlfile)", edge + " --single-argument %1", false},
        {"a user's http", user_classes + R"(\http)", edge + " --single-argument %1", false},
        // Schemes that Windows or another program may define stay though a web app took them over.
        {"a user's http, a web app's command", user_classes + R"(\http)", edge_proxy + web_app, false},
        {"a user's mailto, a web app's command", user_classes + R"(\mailto)", edge_proxy + web_app, false},
        {"a user's irc, a web app's command", user_classes + R"(\irc)", edge_proxy + web_app, false},
        {"a file type", user_classes + R"(\.htm)", edge_proxy + web_app, false},
        {"a file type in HKLM", machine_classes + R"(\.htm)", edge + " --single-argument %1", false},
        {"a web app's protocol in HKLM", machine_classes + R"(\WEB+Mastodon)", edge_proxy + web_app, true},
        {"the browser, no app", user_classes + R"(\web+mastodon)", edge + R"( "%1")", false},
        {"no switch of its own", user_classes + R"(\web+mastodon)", edge + " --not--app-id=agimnkij", false},
        {"no command", user_classes + R"(\MSEdgeHTM.ZQ4NMRWBBD3YCS7FPG3HQVKZBE)", "", false},
        // No Windows call that takes a path can be handed the name: it is passed by.
        {"a name that holds a NUL", user_classes + "\\" + std::string("MSEdgeHTM.A\0B", 13), edge, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        // Written in every case, so the size check at the end also proves that none of these
        // Windows keys was found.
        windows_classes(pc);
        // An icon that names msedge.exe is no command: the key exists under Edge's name, but
        // nothing in it starts the browser, so it must stay.
        if (c.command.empty())
            pc.set_registry_value(c.key + R"(\DefaultIcon)", "", "msedge.exe,0");
        else
            pc.set_registry_value(c.key + open_command, "", c.command);

        const auto found = installed_apps_and_classes(pc);

        EXPECT_EQ(finds(found, {c.key, std::nullopt}), c.goes);
        // Windows's own stay whatever their commands start.
        EXPECT_EQ(found.size(), c.goes ? 1u : 0u);
    }
}

// In OpenWithProgids the program ID is the name of a value, and the data is empty. Such a value
// goes if the ID is one of Edge's by name and its key either goes in the same look or exists
// nowhere. It stays as long as a key of that name stays.
TEST(InstalledAppsAndClasses, AnOpenWithValueGoesWhereItNamesAProgramIdOfEdgesThatIsGone)
{
    SimulatedPc pc;
    windows_classes(pc);
    pc.set_registry_value(machine_classes + R"(\MSEdgeHTM)" + open_command, "", edge);
    pc.set_registry_value(machine_classes + R"(\MSEdgeBHTML)" + open_command, "", beta);
    // Another program's now, under the browser's old name: what names it stays.
    pc.set_registry_value(machine_classes + R"(\MSEdgeMHT)" + open_command, "", firefox);
    // In a user's Classes the browser's program ID carries a suffix after a dot. The cases below
    // name both this one, which goes, and one with another suffix that has no key at all, and both
    // values should go.
    pc.set_registry_value(user_classes + R"(\MSEdgeHTM.ZQ4NMRWBBD3YCS7FPG3HQVKZBE)" + open_command, "", edge);
    pc.set_registry_value(user_classes + R"(\MSEdge.4015302945)" + open_command, "", edge_proxy + web_app);
    pc.set_registry_value(user_classes + R"(\Contoso.Document)" + open_command, "", contoso);
    pc.set_registry_value(machine_classes + R"(\MSEdge.1785061530)" + open_command, "", edge_proxy + web_app);
    // A user's file type may name a program ID that is defined in HKLM, since Windows merges the
    // two Classes. So "msedgehtm" under the user's .shtml has to be matched with HKLM's MSEdgeHTM,
    // across the hives and in another letter case.
    const struct {
        const char* what;
        std::string file_type;
        std::string names;
        bool goes;
    } cases[] = {
        {"a program ID that goes", machine_classes + R"(\.htm)", "MSEdgeHTM", true},
        {"the browser's, gone already", machine_classes + R"(\.pdf)", "MSEdgePDF", true},
        {"a user's that goes", user_classes + R"(\.html)", "MSEdgeHTM.ZQ4NMRWBBD3YCS7FPG3HQVKZBE", true},
        {"a user's, gone already", user_classes + R"(\.html)", "MSEdgeHTM.AAAAAAAAAAAAAAAAAAAAAAAAAA", true},
        {"HKLM's that goes, from a user's", user_classes + R"(\.shtml)", "msedgehtm", true},
        {"a web app's that goes", user_classes + R"(\.webmanifest)", "MSEdge.4015302945", true},
        {"HKLM's web app's that goes, from a user's", user_classes + R"(\.webp)", "MSEdge.1785061530", true},
        {"gone, a name that only begins as the browser's", machine_classes + R"(\.htm)", "MSEdgeHTMLDocument", false},
        {"Windows's own", machine_classes + R"(\.htm)", "htmlfile", false},
        {"Edge Beta's", machine_classes + R"(\.htm)", "MSEdgeBHTML", false},
        {"Edge Beta's, gone", machine_classes + R"(\.pdf)", "MSEdgeBPDF", false},
        {"another program's", user_classes + R"(\.txt)", "Contoso.Document", false},
        {"one that stays under the browser's name", machine_classes + R"(\.mht)", "MSEdgeMHT", false},
        {"... from a user's", user_classes + R"(\.mhtml)", "MSEdgeMHT", false},
    };
    // All values are written before the single look, and several share a key. HKLM's .htm ends up
    // with four of them, of which only MSEdgeHTM goes, so the values must be judged one by one and
    // not by the key that holds them.
    for (const auto& c : cases)
        pc.set_registry_value(c.file_type + R"(\OpenWithProgids)", c.names, "");

    const auto found = installed_apps_and_classes(pc);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A found value carries the OpenWithProgids key and the program ID as the value's name,
        // which sets it apart from a whole key that goes.
        EXPECT_EQ(finds(found, {c.file_type + R"(\OpenWithProgids)", c.names}), c.goes);
    }
    // The four keys, and the values: nothing else.
    EXPECT_EQ(found.size(), 4u + 7u);
}

// A user's Classes is their own hive where Windows loaded one; the user's Software\Classes is a
// registry link to it then, which no open goes through.
TEST(InstalledAppsAndClasses, EachReachedUsersEntriesAreReadWhereWindowsKeepsThem)
{
    const std::string account = "S-1-5-21-1004336348-1177238915-682003330-1001";
    // Begins with S-1-12-1, as the SIDs of Microsoft Entra accounts do, while the other two begin
    // with S-1-5-21. A look that knew only the second form would pass this user by.
    const std::string alice = "S-1-12-1-3346549452-1073851932-2530347194-3914282510";
    const std::string bob = "S-1-5-21-1004336348-1177238915-682003330-1002";
    const std::string program_id = R"(\MSEdgeHTM.ZQ4NMRWBBD3YCS7FPG3HQVKZBE)";
    const std::string entry = R"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\0a1b2c3d4e5f)";
    // The cases refer to these places by index: 0 to 4 lie in a Classes, 5 and 6 are Uninstall
    // entries. Each case fills all seven, so the list of found keys shows exactly which places
    // were read.
    const std::vector<std::string> places = {
        R"(HKU\)" + account + "_Classes" + program_id,
        user_classes + program_id,
        R"(HKU\)" + alice + "_Classes" + program_id,
        R"(HKU\)" + alice + R"(\SOFTWARE\Classes)" + program_id,
        R"(HKU\)" + bob + R"(\SOFTWARE\Classes)" + program_id,
        R"(HKCU)" + entry,
        R"(HKU\)" + alice + entry,
    };
    // An ordinary account reads its own entries alone, so in the second case alice's loaded hives
    // are ignored. SYSTEM reads the logged-on users' too: alice through her _Classes hive (2), bob
    // through SOFTWARE\Classes (4), because no Classes hive is loaded for him. Place 3 is expected
    // in no case, since alice's Classes hive takes its place.
    const struct {
        const char* what;
        std::string account;
        std::vector<std::string> hives;
        std::vector<std::string> read;
    } cases[] = {
        {"the account's own Classes hive", account, {account, account + "_Classes"}, {places[0], places[5]}},
        {"no Classes hive (Wine)", account, {account, alice, alice + "_Classes"}, {places[1], places[5]}},
        {"SYSTEM: each logged-on user's",
         "S-1-5-18",
         {".DEFAULT", "S-1-5-18", alice, alice + "_Classes", bob},
         {places[1], places[2], places[4], places[5], places[6]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        windows_classes(pc);
        pc.set_account_sid(c.account);
        for (const auto& hive : c.hives)
            pc.add_hive(hive);
        for (const auto& place : places) {
            // Every place gets an open command and an UninstallString, so one loop serves both
            // kinds of place and the look uses the one that fits.
            pc.set_registry_value(place + open_command, "", edge);
            pc.set_registry_value(place, "UninstallString", edge + " --uninstall-app-id=agimnkij");
        }

        std::vector<std::string> read;
        for (const auto& registration : installed_apps_and_classes(pc))
            read.push_back(registration.key);

        // Both sides are sorted because this test fixes which places are read, not the order in
        // which they are read.
        std::ranges::sort(read);
        auto expected = c.read;
        std::ranges::sort(expected);
        EXPECT_EQ(read, expected);
    }
}

// Windows has keys that even administrators may not read: one is passed by, and stays, and is
// no place the look failed to see.
TEST(InstalledAppsAndClasses, AKeyThatCannotBeOpenedIsPassedByAndStays)
{
    const std::string program_id = user_classes + R"(\MSEdgeHTM.ZQ4NMRWBBD3YCS7FPG3HQVKZBE)";
    const std::string entry = R"(HKCU\)" + installed_apps + R"(\0a1b2c3d4e5f)";
    const std::string web_protocol = user_classes + R"(\web+mastodon)";
    SimulatedPc pc;
    windows_classes(pc);
    pc.set_registry_value(program_id + open_command, "", edge);
    pc.set_registry_value(entry, "UninstallString", edge + " --uninstall-app-id=agimnkij");
    pc.set_registry_value(web_protocol + open_command, "", edge_proxy + web_app);
    pc.cannot_open_registry_key(program_id);
    pc.cannot_open_registry_key(entry);
    // Here the protocol's own key can be opened and only the subkey on the way to its command
    // cannot. The look then has no command to judge by, and the key has to stay just like the two
    // that cannot be opened at all.
    pc.cannot_open_registry_key(web_protocol + R"(\shell)");

    const auto before = edge_left(pc, true);
    RecordingLog log;
    // copies_into names the folder for the copy of the browser's installer, and the lambda answers
    // whether the WebView should go too. With no edge_install_marker on this PC the run takes the
    // browser as gone and moves on to what it left, which is where it must pass these keys by.
    remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

    EXPECT_EQ(before.left, std::vector<Leftover>{});
    EXPECT_EQ(before.not_looked_at, std::vector<NotLookedAt>{});
    for (const auto& key : {program_id, entry, web_protocol})
        EXPECT_TRUE(pc.has_registry_key(key)) << key;
}

// A user can fill their own hive without end: the look judges a bounded number of keys, and
// what lies past the bound stays, with what might name it.
TEST(InstalledAppsAndClasses, TheWalkOfAClassesStopsAtItsBoundAndKeepsWhatLiesPast)
{
    SimulatedPc pc;
    windows_classes(pc);
    // Listed first: the file type's value names a program ID that may stand past the bound.
    pc.set_registry_value(user_classes + R"(\.html\OpenWithProgids)", "MSEdgeHTM.ZZZZZZZZZZ", "");
    // By name, Filler sorts before MSEdgeHTM, so these keys alone use up the bound before the
    // program ID is reached.
    for (std::size_t i = 0; i < registry_keys_judged_at_most; ++i)
        pc.add_registry_key(user_classes + R"(\Filler)" + std::to_string(1000000 + i));
    // Name and command both make this key Edge's, so nothing but the bound keeps it from being
    // found.
    pc.set_registry_value(user_classes + R"(\MSEdgeHTM.ZZZZZZZZZZ)" + open_command, "", edge);

    // The .html value must stay too. A value that names a missing program ID of Edge's normally
    // goes, but after a walk that was cut short, an ID that was not seen may still exist.
    EXPECT_EQ(installed_apps_and_classes(pc), std::vector<Registration>{});
}

// What the uninstall leaves goes by its own rule, and the look names it by that rule alone.
TEST(InstalledAppsAndClasses, TheBrowsersOwnEntryIsNamedOnceOnceTheBrowserIsGone)
{
    const std::string entry = R"(HKLM\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Microsoft Edge)";
    SimulatedPc pc;
    pc.set_registry_value(entry, "UninstallString", browser_setup);

    // Comparing the whole list catches a second mention of the entry, should both the rule for
    // uninstall leftovers and the one for installed apps claim it.
    const std::vector<Leftover> named_once = {{"Key", entry}};
    EXPECT_EQ(edge_left(pc, true).left, named_once);
}

// Two things have to hold: the name begins with MicrosoftEdgeElevationService in any letter case,
// and ImagePath starts the program in Edge's own folder. MicrosoftEdgeElevationService2 fails on
// the second because its image is Edge Beta's, and the Contoso name fails on the first because it
// has the text in the middle.
TEST(InstalledAppsAndClasses, TheElevationServiceGoesUnderAnyNameThatBeginsWithItsOwn)
{
    const std::string image =
        R"("C:\Program Files (x86)\Microsoft\Edge\Application\124.0.2478.80\elevation_service.exe")";
    const std::string beta_image =
        R"("C:\Program Files (x86)\Microsoft\Edge Beta\Application\125.0.2535.37\elevation_service.exe")";
    const struct {
        std::string name;
        std::string image;
        bool goes;
    } cases[] = {
        {"MicrosoftEdgeElevationService", image, true},
        {"MicrosoftEdgeElevationService124.0.2478.80", image, true},
        {"microsoftedgeelevationservice_2", image, true},
        {"MicrosoftEdgeElevationService2", beta_image, false},
        {"MicrosoftEdgeBetaElevationService", beta_image, false},
        {"ContosoMicrosoftEdgeElevationService", image, false},
        {"MicrosoftEdgeElevation", image, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedPc pc;
        RecordingLog log;
        // With the marker and the installer in place the browser counts as installed, so the run
        // goes through its uninstall before it reaches the services.
        pc.add_file(edge_install_marker);
        pc.add_file(browser_installer);
        pc.add_service(c.name);
        pc.set_machine_value(R"(SYSTEM\CurrentControlSet\Services\)" + c.name, "ImagePath", c.image);
        // Kept as a copy from before the run, since the run deletes the service that this list
        // should name.
        const auto before = edge_left(pc, true).left;

        remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

        EXPECT_EQ(std::ranges::count(before, Leftover{"Service", c.name}), c.goes ? 1 : 0);
        EXPECT_EQ(pc.has_service(c.name), !c.goes);
        // A removed service gets a log line of its own, unlike the registry entries, which go
        // without one. The leading space and the line end make the search match the full name
        // only.
        EXPECT_EQ(log.text().find(" Service: " + c.name + "\n") != std::string::npos, c.goes);
    }
}

// Everything of this kind in one PC: the look names each once before the run, the run takes it
// silently once the browser is gone, and the look after finds nothing.
TEST(InstalledAppsAndClasses, TheRunTakesWhatTheLookNamesOnceTheBrowserIsGoneEachOnce)
{
    const std::string browser_entry =
        R"(HKLM\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Microsoft Edge)";
    const std::string web_app_entry = R"(HKCU\)" + installed_apps + R"(\0a1b2c3d4e5f)";
    const std::string program_id = user_classes + R"(\MSEdgeHTM.ZQ4NMRWBBD3YCS7FPG3HQVKZBE)";
    const std::string application = machine_classes + R"(\Applications\msedge.exe)";
    const std::string open_with = user_classes + R"(\.html\OpenWithProgids)";
    const std::string decoy = user_classes + R"(\Contoso.Document)";
    for (const bool browser_gone : {true, false}) {
        SCOPED_TRACE(browser_gone ? "browser gone" : "browser still there");
        SimulatedPc pc;
        RecordingLog log;
        windows_classes(pc);
        pc.add_file(edge_install_marker);
        pc.add_file(browser_installer);
        // Zero lets the browser vanish with its uninstall, and std::nullopt leaves it there for
        // good. In the second case nothing that the look named may be touched.
        pc.installer.browser_gone_after = browser_gone ? std::optional<int>(0) : std::nullopt;
        pc.set_registry_value(browser_entry, "UninstallString", browser_setup);
        pc.set_registry_value(web_app_entry, "UninstallString", edge + " --uninstall-app-id=agimnkij");
        pc.set_registry_value(program_id + open_command, "", edge);
        pc.set_registry_value(application + open_command, "", edge + R"( "%1")");
        pc.set_registry_value(open_with, "MSEdgeHTM.ZQ4NMRWBBD3YCS7FPG3HQVKZBE", "");
        // Stands in the same key as the value that goes, so the run has to delete that single
        // value and not the key around it.
        pc.set_registry_value(open_with, "Contoso.Document", "");
        pc.set_registry_value(decoy + open_command, "", contoso);
        const auto before = edge_left(pc, true).left;
        // The browser's own entry is left out because it goes by the rule for what the uninstall
        // leaves; the journal check further down counts its deletion instead.
        const std::vector<Leftover> named = {
            {"Key", web_app_entry},
            {"Key", program_id},
            {"Key", application},
            {"Value", open_with + R"(\MSEdgeHTM.ZQ4NMRWBBD3YCS7FPG3HQVKZBE)"},
        };

        remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });

        for (const auto& item : named)
            EXPECT_EQ(std::ranges::count(before, item), 1) << item.name;
        for (const auto& key : {web_app_entry, program_id, application})
            EXPECT_EQ(pc.has_registry_key(key), !browser_gone) << key;
        EXPECT_EQ(pc.registry_value(open_with, "MSEdgeHTM.ZQ4NMRWBBD3YCS7FPG3HQVKZBE").has_value(), !browser_gone);
        EXPECT_TRUE(pc.registry_value(open_with, "Contoso.Document").has_value());
        EXPECT_TRUE(pc.has_registry_key(decoy));
        // Counting in the journal shows more than a missing key would: a second delete of the same
        // key, made by another rule, would give 2.
        EXPECT_EQ(std::ranges::count(pc.journal(), "delete " + browser_entry), browser_gone ? 1 : 0);
        // Silent, as the run's other registrations are: the end state tells what stayed.
        EXPECT_EQ(log.text().find("HK"), std::string::npos);
        if (browser_gone) {
            EXPECT_EQ(std::ranges::count(edge_left(pc, true).left, Leftover{"Key", browser_entry}), 0);
            EXPECT_EQ(edge_left(pc, true).left, std::vector<Leftover>{});
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace vexmoor
