/*
 * Checks which shell links a removal run deletes, which it keeps and how it reports them. A test
 * builds its own simulated PC and log, installs the browser, writes .lnk bytes made by the
 * helpers, then calls run, which drives remove_edge from end to end. The outcome is read back
 * three ways: what still exists on the PC, what the log says and what edge_left names. A link's
 * fate turns on where it lies and which target its bytes name, so the larger tests are tables that
 * vary those two. Registry values, hives and hooks have to be set before the run starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "removal/edge_footprint.h"
#include "removal/end_state.h"
#include "removal/remove_edge.h"
#include "removal/shown_shortcuts.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/shell_link_bytes.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

const std::string edge_proxy = R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge_proxy.exe)";
// The per-user paths below are built from this one. Strings at namespace scope are initialised in
// the order the file defines them, so it has to stay above start_menu and quick_launch.
const std::string alice = R"(C:\Users\Alice)";
const std::string start_menu = alice + R"(\AppData\Roaming\Microsoft\Windows\Start Menu\Programs)";
const std::string quick_launch = alice + R"(\AppData\Roaming\Microsoft\Internet Explorer\Quick Launch)";
const std::string all_users_start_menu = R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs)";
// No hive in front: a test joins it to HKCU when the run is the user's own, or to HKU and a SID
// when the run is SYSTEM.
const std::string shell_folders = R"(Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders)";
const std::string profile_list = R"(HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList)";
const std::string alice_sid = "S-1-5-21-1004336348-1177238915-682003330-1001";
const std::string bob_sid = "S-1-5-21-1004336348-1177238915-682003330-1002";

// A web app's shortcut as Edge makes it: its proxy with the app's ID.
std::string shortcut_to(const std::string& target)
{
    // The arguments are the same whatever the target, so the link to Firefox carries a web app's
    // ID too. That shows that the target decides and the arguments do not.
    return ShellLinkBytes().base(target).string(3, u"--profile-directory=Default --app-id=fkeaekngjflipcockcnpobkpbbfbhmdn").bytes();
}

std::string edge_shortcut() { return shortcut_to(edge_proxy); }

// Only an environment block names the target, as a shortcut made with %variables% does.
std::string environment_shortcut(const std::string& target)
{
    // Widens byte by byte, which is right for ASCII alone, as the targets used here are. Other
    // characters would need a real conversion.
    std::u16string unicode(target.begin(), target.end());
    return ShellLinkBytes().no_link_info().block(environment_block(target, unicode)).flag(has_exp_string_flag).bytes();
}

void install_browser(SimulatedPc& pc)
{
    pc.add_file(edge_install_marker);
    pc.add_file(browser_installer);
    pc.add_folder(alice);
}

RunOutcome run(SimulatedPc& pc, RecordingLog& log)
{
    return remove_edge(pc, log, copies_into(pc, R"(C:\ProgramData\Vexmoor-Test)"), [] { return true; });
}

// Asks the end-state look, not the run, so a test can call it before the run as well as after.
// Leftovers of other kinds are dropped.
std::vector<std::string> shortcuts_left(SimulatedPc& pc)
{
    std::vector<std::string> shortcuts;
    for (const auto& item : edge_left(pc, true).left) {
        if (item.what == "Shortcut")
            shortcuts.push_back(item.name);
    }
    return shortcuts;
}

bool has_line(const RecordingLog& log, const Entry& line)
{
    // Kept in a local so that find and end() work on one container. Whole entries are compared, so
    // the right text under another tag is no match.
    const auto entries = log.entries();
    return std::ranges::find(entries, line) != entries.end();
}

std::size_t red_lines(const RecordingLog& log)
{
    const auto entries = log.entries();
    return static_cast<std::size_t>(std::ranges::count_if(entries, [](const Entry& e) { return e.tag == "red"; }));
}

// Crosses 15 places with 8 contents, a fresh PC for each pair. A link goes when both tables say
// yes: 11 places are looked at and 3 contents name the browser, so 33 of the 120 pairs end in a
// removal and 87 leave the file where it is.
TEST(ShownShortcuts, EachPlaceAUserSeesProgramsLosesTheBrowsersShortcutsAndNoOneElses)
{
    const struct {
        const char* what;
        std::string path;
        bool looked_at;
    } places[] = {
        {"a Desktop", alice + R"(\Desktop\Outlook.lnk)", true},
        {"the Start Menu", start_menu + R"(\Outlook.lnk)", true},
        {"a Start Menu folder", start_menu + R"(\Microsoft Edge Apps\Work\Teams.lnk)", true},
        {"Startup", start_menu + R"(\Startup\Outlook.lnk)", true},
        {"Quick Launch", quick_launch + R"(\Edge.lnk)", true},
        {"a taskbar pin of another name", quick_launch + R"(\User Pinned\TaskBar\Outlook (PWA).lnk)", true},
        {"a Start pin", quick_launch + R"(\User Pinned\StartMenu\Outlook.lnk)", true},
        {"all users' Start Menu", all_users_start_menu + R"(\Edge Apps\YouTube.lnk)", true},
        {"the Public Desktop", R"(C:\Users\Public\Desktop\YouTube.lnk)", true},
        {"the Default profile's Start Menu", R"(C:\Users\Default\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\x.lnk)", true},
        {"a name in capitals", alice + R"(\Desktop\OUTLOOK.LNK)", true},
        // Where Windows shows no programs, a user keeps what they like.
        {"Documents", alice + R"(\Documents\Edge.lnk)", false},
        {"a folder on the Desktop", alice + R"(\Desktop\Old\Edge.lnk)", false},
        {"AppData's Local", alice + R"(\AppData\Local\Edge.lnk)", false},
        {"a file of another kind", alice + R"(\Desktop\Outlook.url)", false},
    };
    const struct {
        const char* what;
        std::string bytes;
        bool browsers;
    } shortcuts[] = {
        {"a web app of the browser's", edge_shortcut(), true},
        {"the browser, in capitals", shortcut_to(R"(C:\PROGRAM FILES (X86)\MICROSOFT\EDGE\APPLICATION\MSEDGE.EXE)"), true},
        {"the browser by the machine's variable",
         environment_shortcut(R"(%ProgramFiles(x86)%\Microsoft\Edge\Application\msedge.exe)"), true},
        {"Edge Beta's web app", shortcut_to(R"(C:\Program Files (x86)\Microsoft\Edge Beta\Application\msedge_proxy.exe)"),
         false},
        {"another browser", shortcut_to(R"(C:\Program Files\Mozilla Firefox\firefox.exe)"), false},
        {"a way out of the browser's folder",
         shortcut_to(R"(C:\Program Files (x86)\Microsoft\Edge\..\Edge Beta\Application\msedge.exe)"), false},
        {"no shortcut", "simulated\n", false},
        {"a shortcut cut short", edge_shortcut().substr(0, 200), false},
    };
    for (const auto& place : places) {
        for (const auto& shortcut : shortcuts) {
            SCOPED_TRACE(std::string(place.what) + ": " + shortcut.what);
            SimulatedPc pc;
            RecordingLog log;
            install_browser(pc);
            pc.add_folder(R"(C:\Users\Public\Desktop)");
            pc.write_file(place.path, shortcut.bytes);
            const bool goes = place.looked_at && shortcut.browsers;
            // Asked while the browser is still installed: the look has to name the link by the
            // same two conditions the run removes it by, so the two cannot drift apart unnoticed.
            EXPECT_EQ(shortcuts_left(pc), goes ? std::vector<std::string>{place.path} : std::vector<std::string>{});

            const auto outcome = run(pc, log);

            EXPECT_EQ(pc.exists(place.path), !goes);
            EXPECT_EQ(has_line(log, detail("File: " + place.path)), goes);
            EXPECT_EQ(red_lines(log), 0u);
            EXPECT_TRUE(outcome.not_removed.empty());
            // Empty for both outcomes: what went is gone, and what stayed was not named before the
            // run either.
            EXPECT_EQ(shortcuts_left(pc), std::vector<std::string>{});
        }
    }
}

// Windows matches names letter case aside: a place is found whatever case its folders are in,
// and named as the run knows it.
TEST(ShownShortcuts, APlaceIsFoundInAnyLetterCase)
{
    SimulatedPc pc;
    RecordingLog log;
    install_browser(pc);
    const std::string on_disk = alice + R"(\appdata\ROAMING\microsoft\windows\start menu\PROGRAMS\Outlook.lnk)";
    pc.write_file(on_disk, edge_shortcut());

    run(pc, log);

    EXPECT_FALSE(pc.exists(on_disk));
    EXPECT_TRUE(has_line(log, detail("File: " + start_menu + R"(\Outlook.lnk)")));
}

// Each target the shortcut names must be the browser's: the local path the shell tracks and the
// environment block it expands, with the machine's variables alone.
TEST(ShownShortcuts, EveryTargetAShortcutNamesDecidesWithTheMachinesVariables)
{
    const std::string browser = R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)";
    const std::string firefox = R"(C:\Program Files\Mozilla Firefox\firefox.exe)";
    // Builds one link with two targets that may disagree, the local path and the environment
    // block, so that a row can vary either one alone.
    const auto both = [](const std::string& local, const std::string& block) {
        return ShellLinkBytes()
            .base(local)
            .block(environment_block(block, std::u16string(block.begin(), block.end())))
            .flag(has_exp_string_flag)
            .bytes();
    };
    // A flagged block that is missing or cannot be expanded keeps the link, even beside a local
    // path that is the browser's. In the row with a program's name inside the path, "msedge.exe x"
    // is a folder name: the three \.. after it drop it, Application and Edge, which leaves
    // C:\Program Files (x86)\Microsoft\Edge Beta\msedge.exe.
    const struct {
        const char* what;
        std::string bytes;
        bool browsers;
    } cases[] = {
        {"both the browser's", both(browser, R"(%ProgramFiles(x86)%\Microsoft\Edge\Application\msedge.exe)"), true},
        {"a browser's local path, another program's block", both(browser, firefox), false},
        {"another program's local path, the browser's block",
         both(firefox, R"(%ProgramFiles(x86)%\Microsoft\Edge\Application\msedge.exe)"), false},
        {"the system's own variable", environment_shortcut(R"(%EdgeHome%\Application\msedge.exe)"), true},
        {"the native Program Files: not the browser's folder",
         environment_shortcut(R"(%ProgramFiles%\Microsoft\Edge\Application\msedge.exe)"), false},
        {"a variable of the user's", environment_shortcut(R"(%EdgeHere%\msedge.exe)"), false},
        {"a variable no one set", environment_shortcut(R"(%Nowhere%\Microsoft\Edge\Application\msedge.exe)"), false},
        {"a block that names nothing", ShellLinkBytes().base(browser).flag(has_exp_string_flag).bytes(), false},
        {"a browser's local path, a block no one can expand", both(browser, R"(%Nowhere%\x.exe)"), false},
        // A path is no command line: its spaces, and whatever follows a quote, are its own.
        {"a quote in the path", shortcut_to(R"(C:\Program Files (x86)\Microsoft\Edge\x" ..\..\Mozilla Firefox\firefox.exe)"),
         false},
        {"a program's name inside the path",
         shortcut_to(R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe x\..\..\..\Edge Beta\msedge.exe)"), false},
        {"no local path at all", ShellLinkBytes().bytes(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        install_browser(pc);
        // Gives %ProgramFiles% a real value, so its row stays because C:\Program
        // Files\Microsoft\Edge is another folder than the browser's, and not because the variable
        // is unknown.
        pc.set_registry_value(R"(HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion)", "ProgramFilesDir", R"(C:\Program Files)");
        // A value that holds a variable itself: %EdgeHome%\Application becomes
        // %ProgramFiles(x86)%\Microsoft\Edge\Application and then C:\Program Files
        // (x86)\Microsoft\Edge\Application. A single pass of expansion would leave a variable in
        // the path, and the link in place.
        pc.set_registry_value(R"(HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment)", "EdgeHome",
                              R"(%ProgramFiles(x86)%\Microsoft\Edge)");
        // Windows sets its own folders itself: the system's variables do not replace them.
        pc.set_registry_value(R"(HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment)",
                              "ProgramFiles(x86)", R"(C:\Users\Public)");
        // The run's own environment is the user's to set: it names nothing here.
        pc.set_environment("EdgeHere", R"(C:\Program Files (x86)\Microsoft\Edge\Application)");
        // Chosen so that a wrong expansion would match: with this value,
        // %Nowhere%\Microsoft\Edge\Application\msedge.exe would be exactly the browser's program
        // and the link would go.
        pc.set_environment("Nowhere", R"(C:\Program Files (x86))");
        pc.write_file(start_menu + R"(\Edge.lnk)", c.bytes);

        run(pc, log);

        EXPECT_EQ(pc.exists(start_menu + R"(\Edge.lnk)"), !c.browsers);
    }
}

TEST(ShownShortcuts, StayWhileTheBrowserIsThereAndAreNamedByTheLook)
{
    SimulatedPc pc;
    RecordingLog log;
    install_browser(pc);
    // With no point at which the browser goes, it is still there when the installer is done. The
    // same link is removed in the other tests, so this setting alone is what keeps it.
    pc.installer.browser_gone_after = std::nullopt;
    pc.write_file(start_menu + R"(\Outlook.lnk)", edge_shortcut());

    run(pc, log);

    EXPECT_TRUE(pc.exists(start_menu + R"(\Outlook.lnk)"));
    EXPECT_EQ(shortcuts_left(pc), std::vector<std::string>{start_menu + R"(\Outlook.lnk)"});
}

// The Desktop's, the Start Menu's and the taskbar pin's own rules take their names, once: a
// browser's shortcut there is neither logged a second time nor named twice when it stays.
TEST(ShownShortcuts, WhatTheNameRulesTakeIsTheirsAlone)
{
    const std::string pin = quick_launch + R"(\User Pinned\TaskBar\Microsoft Edge.lnk)";
    const std::string names[] = {alice + R"(\Desktop\edge.lnk)", alice + R"(\Desktop\MICROSOFT EDGE.LNK)", pin,
                                 all_users_start_menu + R"(\Microsoft Edge.lnk)"};
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "each held open" : "each free");
        SimulatedPc pc;
        RecordingLog log;
        install_browser(pc);
        for (const auto& path : names) {
            pc.write_file(path, edge_shortcut());
            if (held)
                pc.hold_open(path);
        }
        // A size, to catch doubles: a link taken both by its name and by its target would make
        // more than four. The red lines below are counted for the same reason.
        EXPECT_EQ(shortcuts_left(pc).size(), std::size(names));

        run(pc, log);

        EXPECT_EQ(red_lines(log), held ? std::size(names) : 0u);
        // Only the Start Menu's rule writes a line of its own, once.
        const auto entries = log.entries();
        for (const auto& path : names) {
            SCOPED_TRACE(path);
            EXPECT_EQ(pc.exists(path), held);
            // Reads as (path == names[3] && !held) ? 1 : 0, where names[3] is the all users' Start
            // Menu, so the order of the array matters. It counts and does not use has_line, which
            // would accept a second identical line.
            EXPECT_EQ(std::ranges::count(entries, detail("File: " + path)), path == names[3] && !held ? 1 : 0);
        }
        EXPECT_EQ(shortcuts_left(pc).size(), held ? std::size(names) : 0u);
    }
}

// A shortcut is read and removed as a file a user wrote: through the handle its folder's listing
// was checked by, and only as a plain file of one name.
TEST(ShownShortcuts, OnlyAPlainFileOfOneNameThatCanBeReadIsJudgedAndItGoesThroughItsOwnHandle)
{
    const std::string shortcut = start_menu + R"(\Outlook.lnk)";
    const std::string elsewhere = alice + R"(\Documents\Outlook.lnk)";
    // Lies straight in the profile, where the run does not look for links. A file moved here can
    // therefore vanish in one way alone: through the handle held on it.
    const std::string judged = alice + R"(\Judged.lnk)";
    // A file passed over, as unreadable, too big or not plain, leaves no red line; red is for one
    // the run tried to remove and could not. The oversized row appends 262,144 zero bytes to a
    // link that would otherwise go, so its size is the sole difference.
    const struct {
        const char* what;
        // Called after a removable link has been written at shortcut, so a row changes just what
        // sets it apart. Hooks given to when_removing fire later, inside the run.
        std::function<void(SimulatedPc&)> set_up;
        bool stands;  // something stands at its name after the run
        bool line;    // " File: {path}"
        bool red;
        bool kept_elsewhere = false;
    } cases[] = {
        {"read-only: cleared first", [&](SimulatedPc& pc) { pc.set_read_only(shortcut); }, false, true, false},
        {"held by another program", [&](SimulatedPc& pc) { pc.hold_open(shortcut); }, true, false, true},
        {"one that cannot be read", [&](SimulatedPc& pc) { pc.cannot_read(shortcut); }, true, false, false},
        {"bigger than any the shell writes",
         [&](SimulatedPc& pc) { pc.write_file(shortcut, edge_shortcut() + std::string(256 * 1024, '\0')); }, true, false,
         false},
        {"a hard link of one kept elsewhere",
         [&](SimulatedPc& pc) {
             // The name has to be free before the hard link takes it. The file then has two names
             // and is kept under both.
             pc.remove_file(shortcut);
             pc.write_file(elsewhere, edge_shortcut());
             pc.add_hard_link(shortcut, elsewhere);
         },
         true, false, false, true},
        {"a link to a shortcut kept elsewhere",
         [&](SimulatedPc& pc) {
             pc.remove_file(shortcut);
             pc.write_file(elsewhere, edge_shortcut());
             pc.add_link(shortcut, elsewhere);
         },
         true, false, false, true},
        {"a folder of that name",
         [&](SimulatedPc& pc) {
             pc.remove_file(shortcut);
             pc.write_file(shortcut + R"(\inside.lnk)", edge_shortcut());
         },
         true, false, false},
        {"removed by its user meanwhile: no line",
         [&](SimulatedPc& pc) { pc.when_removing(shortcut, [&](SimulatedPc& p) { p.remove_file(shortcut); }); }, false,
         false, false},
        // Swapped after its judgement: the file judged goes, wherever it went, and what stands at
        // its name now stays.
        {"swapped for another program's",
         [&](SimulatedPc& pc) {
             // Fires as the run comes to remove the link, after it was read and judged. Removing
             // by path at that point would delete Firefox's link and leave the judged one standing
             // at Judged.lnk.
             pc.when_removing(shortcut, [&](SimulatedPc& p) {
                 p.move(shortcut, judged);
                 p.write_file(shortcut, shortcut_to(R"(C:\Program Files\Mozilla Firefox\firefox.exe)"));
             });
         },
         true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        install_browser(pc);
        pc.write_file(shortcut, edge_shortcut());
        c.set_up(pc);

        const auto outcome = run(pc, log);

        EXPECT_EQ(pc.exists(shortcut), c.stands);
        EXPECT_EQ(has_line(log, detail("File: " + shortcut)), c.line);
        EXPECT_EQ(red_lines(log), c.red ? 1u : 0u);
        EXPECT_EQ(outcome.not_removed, c.red ? std::vector<std::string>{shortcut} : std::vector<std::string>{});
        EXPECT_EQ(has_line(log, Entry{" Not removed: " + shortcut + "\n", "red"}), c.red);
        EXPECT_EQ(pc.exists(elsewhere), c.kept_elsewhere);
        EXPECT_FALSE(pc.exists(judged));
    }
}

// A user may make any folder on the way a link: nothing beyond it is walked, and a loop ends.
TEST(ShownShortcuts, NoLinkOnTheWayOrInAPlaceIsFollowed)
{
    SimulatedPc pc;
    RecordingLog log;
    install_browser(pc);
    // Holds links with the browser's own bytes, under folder names that fit the places. If a link
    // on the way were followed, they would be removed, so their survival shows that none was.
    const std::string canaries = R"(C:\Canaries)";
    pc.write_file(canaries + R"(\Desktop\Edge.lnk)", edge_shortcut());
    pc.write_file(canaries + R"(\Programs\Edge.lnk)", edge_shortcut());
    pc.add_link(alice + R"(\Desktop)", canaries + R"(\Desktop)");
    pc.add_junction(start_menu + R"(\Apps)", canaries + R"(\Programs)");
    // Points back at the folder that holds it: a walk that followed it would meet \Loop\Loop\Loop
    // without end.
    pc.add_junction(start_menu + R"(\Loop)", start_menu);
    pc.add_junction(R"(C:\Users\eve)", canaries);
    pc.add_junction(R"(C:\Users\mallory)", canaries);
    pc.add_folder(R"(C:\Users\bob\AppData\Roaming)");
    pc.add_junction(R"(C:\Users\bob\AppData\Roaming\Microsoft)", canaries);
    // A plain shortcut beside the junctions: its removal proves that the Start Menu was walked, so
    // the canaries were not kept merely because nothing was looked at.
    pc.write_file(start_menu + R"(\Outlook.lnk)", edge_shortcut());

    run(pc, log);

    EXPECT_FALSE(pc.exists(start_menu + R"(\Outlook.lnk)"));
    EXPECT_TRUE(pc.exists(canaries + R"(\Desktop\Edge.lnk)"));
    EXPECT_TRUE(pc.exists(canaries + R"(\Programs\Edge.lnk)"));
    EXPECT_EQ(log.text().find("Canaries"), std::string::npos);
}

// The Desktop a user's shell folders name, read from each hive the run reaches: where it lies
// inside the profile its SID's entry names, it is walked as the Desktop is.
TEST(ShownShortcuts, TheDesktopAUsersShellFoldersNameIsWalkedWhereItLiesInsideTheirProfile)
{
    // The desktop column is the registry value as stored, before expansion:
    // %USERPROFILE%\..\bob\Documents resolves to C:\Users\bob\Documents, outside the profile. The
    // D: row plants its shortcut on C:, the one drive that the simulated removal reaches.
    const struct {
        const char* what;
        std::string profile_image;
        std::string desktop;
        std::string shortcut;
        bool goes;
    } cases[] = {
        {"OneDrive's", alice, R"(%USERPROFILE%\OneDrive\Desktop)", alice + R"(\OneDrive\Desktop\Outlook.lnk)", true},
        {"the profile named with the system drive", R"(%SystemDrive%\Users\alice)", R"(%USERPROFILE%\OneDrive\Desktop)",
         alice + R"(\OneDrive\Desktop\Outlook.lnk)", true},
        {"a full path inside the profile", alice, R"(C:\Users\ALICE\OneDrive - Contoso\Desktop)",
         alice + R"(\OneDrive - Contoso\Desktop\Outlook.lnk)", true},
        {"the usual Desktop, walked once", alice, R"(%USERPROFILE%\Desktop)", alice + R"(\Desktop\Outlook.lnk)", true},
        {"another user's profile", alice, R"(C:\Users\bob\Documents)", R"(C:\Users\bob\Documents\Outlook.lnk)", false},
        {"a way out of the profile", alice, R"(%USERPROFILE%\..\bob\Documents)", R"(C:\Users\bob\Documents\Outlook.lnk)",
         false},
        {"outside the profiles", alice, R"(D:\Desktop)", R"(C:\Elsewhere\Outlook.lnk)", false},
        {"a variable of the user's", alice, R"(%OneDrive%\Desktop)", alice + R"(\OneDrive\Desktop\Outlook.lnk)", false},
        {"the profile itself", alice, R"(%USERPROFILE%)", alice + R"(\Outlook.lnk)", false},
        {"a profile outside the profiles folder", R"(C:\Profiles\alice)", R"(%USERPROFILE%\Desk)",
         R"(C:\Profiles\alice\Desk\Outlook.lnk)", false},
    };
    for (const bool as_system : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (as_system ? ", as SYSTEM" : ", as the user"));
            SimulatedPc pc;
            RecordingLog log;
            install_browser(pc);
            // The same value under two roots: as the user the run reads its own hive, as SYSTEM it
            // goes through the loaded hives, each under its SID.
            const std::string root = as_system ? "HKU\\" + bob_sid : "HKCU";
            if (as_system) {
                pc.set_account_sid("S-1-5-18");
                pc.add_hive(bob_sid);
                // Windows loads a second hive beside a user's, with _Classes after the SID. It
                // stands for no user of its own, and must not upset the reading of the first.
                pc.add_hive(bob_sid + "_Classes");
            } else {
                pc.set_account_sid(bob_sid);
            }
            // The SID is bob's while the path leads to a folder called alice, so the profile can
            // be learnt from this value alone.
            pc.set_registry_value(profile_list + "\\" + bob_sid, "ProfileImagePath", c.profile_image);
            pc.set_registry_value(root + "\\" + shell_folders, "Desktop", c.desktop);
            pc.write_file(c.shortcut, edge_shortcut());

            run(pc, log);

            EXPECT_EQ(pc.exists(c.shortcut), !c.goes);
            EXPECT_EQ(has_line(log, detail("File: " + c.shortcut)), c.goes);
            const auto entries = log.entries();
            // A count, as has_line would accept two lines: when the value names the usual
            // %USERPROFILE%\Desktop, the shortcut must still be reported once.
            EXPECT_EQ(std::ranges::count(entries, detail("File: " + c.shortcut)), c.goes ? 1 : 0);
        }
    }
}

// As SYSTEM the run reaches each logged-on user's hive, and only those.
TEST(ShownShortcuts, AsSystemEachLoggedOnUsersShellFoldersAreRead)
{
    SimulatedPc pc;
    RecordingLog log;
    install_browser(pc);
    pc.set_account_sid("S-1-5-18");
    // Both users get the same settings and the same shortcut, so the hive loaded below is all that
    // sets them apart.
    for (const auto& [sid, name] : {std::pair{alice_sid, "Alice"}, std::pair{bob_sid, "bob"}}) {
        pc.set_registry_value(profile_list + "\\" + sid, "ProfileImagePath", std::string(R"(C:\Users\)") + name);
        pc.set_registry_value("HKU\\" + sid + "\\" + shell_folders, "Desktop", R"(%USERPROFILE%\OneDrive\Desktop)");
        pc.write_file(std::string(R"(C:\Users\)") + name + R"(\OneDrive\Desktop\Outlook.lnk)", edge_shortcut());
    }
    pc.add_hive(alice_sid);  // bob signed off: his hive is not loaded

    run(pc, log);

    EXPECT_FALSE(pc.exists(alice + R"(\OneDrive\Desktop\Outlook.lnk)"));
    EXPECT_TRUE(pc.exists(R"(C:\Users\bob\OneDrive\Desktop\Outlook.lnk)"));
}

// A folder that cannot be listed keeps what it holds; the rest is still walked.
TEST(ShownShortcuts, AFolderThatCannotBeListedKeepsWhatItHolds)
{
    SimulatedPc pc;
    RecordingLog log;
    install_browser(pc);
    pc.write_file(start_menu + R"(\Locked\Outlook.lnk)", edge_shortcut());
    pc.cannot_list(start_menu + R"(\Locked)");
    pc.write_file(all_users_start_menu + R"(\Outlook.lnk)", edge_shortcut());
    pc.write_file(R"(C:\Users\Public\Desktop\Outlook.lnk)", edge_shortcut());
    // Unlisted, C:\Users does not lead the run to the Public Desktop, so the shortcut there stays.
    // The all users' Start Menu lies under C:\ProgramData and still loses its own.
    pc.cannot_list(R"(C:\Users)");

    run(pc, log);

    EXPECT_TRUE(pc.exists(start_menu + R"(\Locked\Outlook.lnk)"));
    EXPECT_FALSE(pc.exists(all_users_start_menu + R"(\Outlook.lnk)"));
    EXPECT_TRUE(pc.exists(R"(C:\Users\Public\Desktop\Outlook.lnk)"));
}

}  // namespace
}  // namespace vexmoor::test
