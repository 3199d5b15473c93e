/*
 * Runs remove_files_and_folders on a simulated PC and compares what is still there, which child
 * programs were started and what was logged. The fixture's log also writes into the PC's journal,
 * so log lines and operations on the machine stand in one sequence and their order can be checked.
 * The stage goes through the desktop shortcuts, the Start Menu shortcut, the matching executables
 * in System32, the browser's key, the folders under SystemApps and last the Temp folder. Most
 * obstacles cost a red line or nothing and the stage goes on; a System32 that cannot be listed
 * ends it with RunError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/run_error.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

using Strings = std::vector<std::string>;

const std::string system32 = R"(C:\Windows\System32)";
const std::string apps = R"(C:\Windows\SystemApps)";
const std::string data_file = R"(C:\Program Files (x86)\Microsoft\Edge\Edge.dat)";
const std::string start_menu_shortcut = R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Microsoft Edge.lnk)";
const std::string browser_key = R"(SOFTWARE\WOW6432Node\Microsoft\Edge)";
const std::string temp_folder = R"(C:\Program Files (x86)\Microsoft\Temp)";

// The record expected of a System32 tool whose two output streams are discarded. The caller gives
// the bare program name first and the full path is put before it here, so a comparison fails if
// the stage starts the tool by name alone. The list must not be empty, as its first element is
// rewritten.
Child quiet_tool(Strings argv)
{
    argv.front() = system32 + "\\" + argv.front();
    return {argv, {}, true, true, Stream::discard, Stream::discard, 0};
}

// The same record with both streams inherited. The stage runs icacls this way for the system app
// folders, but quietly for the executables in System32.
Child tool(Strings argv)
{
    argv.front() = system32 + "\\" + argv.front();
    return {argv, {}, true, true, Stream::inherit, Stream::inherit, 0};
}

// reg.exe wants the hive in front of the key, while the simulated PC's machine keys are named
// without it. /f keeps reg.exe from asking for confirmation, which nobody would answer.
const Child browser_key_removal{{system32 + R"(\reg.exe)", "delete", "HKLM\\" + browser_key, "/f"}, {}, true, true,
                                Stream::discard, Stream::inherit, 0};
// rmdir is built into the command interpreter and is no program of its own, so this record has a
// command line in place of an argument list, and the journal shows it as a run of cmd. The quotes
// hold the path together across its blanks.
const Child temp_removal{{}, R"(rmdir /q /s "C:\Program Files (x86)\Microsoft\Temp")", true, true,
                         Stream::discard, Stream::discard, 0};

// The journal from the first line that begins with `from`, up to the one before `to`.
Strings journal_between(const Strings& journal, const std::string& from, const std::string& to)
{
    // Gives a test for one prefix. The inner lambda keeps its own copy of the prefix, and rfind
    // from position 0 can match only at the start of the line.
    auto starts = [](const std::string& prefix) {
        return [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; };
    };
    const auto first = std::find_if(journal.begin(), journal.end(), starts(from));
    // The search for `to` starts at the first hit, so an earlier line with that prefix does not
    // matter. Without a line for `from` the result is empty; without one for `to` it runs to the
    // end of the journal, which makes an exact comparison fail on the extra lines.
    return Strings(first, std::find_if(first, journal.end(), starts(to)));
}

// Gives each test a fresh PC and a log tied to it. Tests that need a second run on an untouched
// machine make their own pair, since this one already bears the marks of the first run.
class FilesAndFolders : public testing::Test {
protected:
    FilesAndFolders() { log.journal_into(pc.journal()); }
    void run() { remove_files_and_folders(pc, log); }

    // Declared before the log, so it is destroyed after it: the log writes into this PC's journal.
    SimulatedPc pc;
    RecordingLog log;
};

// These two removals are tried even with no other trace of Edge. Both go without a log line.
TEST_F(FilesAndFolders, OnAPcWithoutEdgeDeletesTheBrowserKeyAndTheTempFolderOnly)
{
    pc.add_machine_key(browser_key + R"(\BLBeacon)");
    pc.add_file(temp_folder + R"(\EdgeUpdate\log.txt)");

    run();

    // The whole list is compared, so a takeown or icacls started with nothing to work on would
    // show here.
    EXPECT_EQ(pc.children(), (std::vector<Child>{browser_key_removal, temp_removal}));
    EXPECT_FALSE(pc.has_machine_key(browser_key));
    EXPECT_FALSE(pc.exists(temp_folder));
    // Temp goes with all it holds, but the Microsoft folder above it is shared with other programs
    // and must stay.
    EXPECT_TRUE(pc.exists(R"(C:\Program Files (x86)\Microsoft)"));
    EXPECT_EQ(log.entries(), std::vector<Entry>{});
}

TEST_F(FilesAndFolders, RemovesTheDataFileOnlyWhenItIsAFile)
{
    pc.add_file(data_file);
    run();
    EXPECT_FALSE(pc.exists(data_file));

    SimulatedPc machine;
    RecordingLog written;
    // A folder under the data file's name is neither removed nor reported: it counts as if no data
    // file were there.
    machine.add_folder(data_file);
    EXPECT_NO_THROW(remove_files_and_folders(machine, written));
    EXPECT_TRUE(machine.exists(data_file));
    EXPECT_EQ(written.entries(), std::vector<Entry>{});
}

// A shortcut goes only when its whole name is edge.lnk or Microsoft Edge.lnk, letter case aside,
// and only straight from a profile's Desktop. So "Microsoft Edge Beta.lnk" stays, and so does the
// edge.lnk in Documents. Public is handled like any other profile.
TEST_F(FilesAndFolders, RemovesDesktopShortcutsOfEveryProfileQuietly)
{
    pc.add_file(R"(C:\Users\Alice\Desktop\edge.lnk)");
    pc.add_file(R"(C:\Users\Alice\Desktop\Microsoft Edge.lnk)");
    pc.add_file(R"(C:\Users\Alice\Desktop\Microsoft Edge Beta.lnk)");
    pc.add_file(R"(C:\Users\Public\Desktop\MICROSOFT EDGE.LNK)");
    pc.add_file(R"(C:\Users\Bob\Documents\edge.lnk)");
    // A plain file among the profiles has no Desktop to look in; it must not stop the search.
    pc.add_file(R"(C:\Users\desktop.ini)");

    run();

    EXPECT_EQ(pc.paths_under(R"(C:\Users)"), (Strings{
                                                 R"(C:\Users\Alice)",
                                                 R"(C:\Users\Alice\Desktop)",
                                                 R"(C:\Users\Alice\Desktop\Microsoft Edge Beta.lnk)",
                                                 R"(C:\Users\Bob)",
                                                 R"(C:\Users\Bob\Documents)",
                                                 R"(C:\Users\Bob\Documents\edge.lnk)",
                                                 R"(C:\Users\desktop.ini)",
                                                 R"(C:\Users\Public)",
                                                 R"(C:\Users\Public\Desktop)",
                                             }));
    EXPECT_EQ(log.entries(), std::vector<Entry>{});
}

// A user may mark their own shortcut read-only, or hold it open, on any PC the run reaches: it
// still goes when it can, and one that cannot is named in red while the run goes on.
TEST_F(FilesAndFolders, ClearsReadOnlyOfADesktopShortcutAndLeavesOneThatIsHeldWithARedLine)
{
    const std::string read_only = R"(C:\Users\Alice\Desktop\edge.lnk)";
    const std::string held = R"(C:\Users\Public\Desktop\Microsoft Edge.lnk)";
    // A profile's name is shown with what could hide in it made visible.
    const std::string refused = "C:\\Users\\Bob\xE2\x80\x8B\\Desktop\\edge.lnk";
    pc.add_file(read_only);
    pc.set_read_only(read_only);
    pc.add_file(held);
    pc.hold_open(held);
    pc.add_file(refused);
    pc.cannot_remove(refused);
    pc.add_file(start_menu_shortcut);

    run();

    EXPECT_FALSE(pc.exists(read_only));
    EXPECT_TRUE(pc.exists(held));
    EXPECT_TRUE(pc.exists(refused));
    EXPECT_FALSE(pc.exists(start_menu_shortcut));
    // The range starts at Alice's shortcut and ends at the first log line, which is Bob's. It
    // shows that the attribute is cleared right before the removal, without which Windows refuses
    // to delete a read-only file.
    EXPECT_EQ(journal_between(pc.journal(), "clear read-only", "log"),
              (Strings{"clear read-only " + read_only, "remove " + read_only}));
    // Bob comes before Public, as the profiles are listed. Alice's shortcut went and leaves no
    // line, since desktop shortcuts are reported only when they stay; the Start Menu shortcut is
    // reported when it goes.
    EXPECT_EQ(log.entries(), (std::vector<Entry>{
                                 {" Not removed: C:\\Users\\Bob<U+200B>\\Desktop\\edge.lnk\n", "red"},
                                 {" Not removed: " + held + "\n", "red"},
                                 detail("File: " + start_menu_shortcut),
                             }));
}

// A user may make their edge.lnk a second name of a read-only file they can read: clearing
// read-only through it would clear it for that file too. Only the name goes, when it can.
TEST_F(FilesAndFolders, LeavesTheAttributesOfAShortcutWithMoreThanOneName)
{
    const std::string kept = R"(C:\Windows\System32\drivers\etc\hosts)";
    const std::string read_only_link = R"(C:\Users\Mallory\Desktop\edge.lnk)";
    const std::string other = R"(C:\Users\Mallory\notes.txt)";
    const std::string plain_link = R"(C:\Users\Mallory\Desktop\Microsoft Edge.lnk)";
    pc.add_file(kept);
    pc.set_read_only(kept);
    // Attributes belong to the file and not to one of its names, so clearing read-only through
    // edge.lnk would also clear it for hosts.
    pc.add_hard_link(read_only_link, kept);
    pc.add_file(other);
    // The counterpart without read-only: its second name can be removed with no change to the
    // file, so it goes and notes.txt stays.
    pc.add_hard_link(plain_link, other);

    run();

    EXPECT_TRUE(pc.exists(read_only_link));
    EXPECT_FALSE(pc.exists(plain_link));
    EXPECT_TRUE(pc.exists(other));
    pc.journal().clear();
    // The removal is tried only to read the attribute: it would succeed if the run had cleared
    // read-only through the link.
    EXPECT_THROW(pc.remove_file(kept), RunError) << "still read-only";
    EXPECT_EQ(log.entries(), (std::vector<Entry>{{" Not removed: " + read_only_link + "\n", "red"}}));
}

// Any user can open the data file, the Start Menu shortcut and the system executables, and so
// hold them without delete sharing; an administrator may have marked one read-only. Read-only is
// cleared; one still held is named in red and the run goes on, past the system executables to
// the system app folders and everything after.
TEST(FilesAUserCanHold, AreLeftWithARedLineAndTheRunGoesOn)
{
    const std::string edge_exe = system32 + R"(\MicrosoftEdge.exe)";
    const struct {
        const char* what;
        std::string path;
        // Decides the set-up and the outcome alike: a held file must still be there after the run,
        // one that was only read-only must be gone.
        bool held;
        // What is logged before the line for the system app folder, which is the same in every
        // case and is added in the loop. The data file goes silently. An executable is logged
        // before its removal is tried, so a held one has both its normal line and a red one.
        std::vector<Entry> entries;
    } cases[] = {
        {"a read-only data file", data_file, false, {}},
        {"a held data file", data_file, true, {{" Not removed: " + data_file + "\n", "red"}}},
        {"a read-only Start Menu shortcut", start_menu_shortcut, false, {detail("File: " + start_menu_shortcut)}},
        {"a held Start Menu shortcut", start_menu_shortcut, true, {{" Not removed: " + start_menu_shortcut + "\n", "red"}}},
        {"a held system executable", edge_exe, true,
         {detail("File: " + edge_exe), {" Not removed: " + edge_exe + "\n", "red"},
          detail("File: " + system32 + R"(\MicrosoftEdgeSH.exe)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        pc.add_file(c.path);
        if (c.held)
            pc.hold_open(c.path);
        else
            pc.set_read_only(c.path);
        // A second match after the held one shows that the loop over the executables goes on. The
        // other cases do without it, as it would add a line to their entries.
        if (c.path == edge_exe)
            pc.add_file(system32 + R"(\MicrosoftEdgeSH.exe)");
        // Present in every case, as something to remove after the point where the held file was
        // met.
        pc.add_file(apps + R"(\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\MicrosoftEdge.exe)");

        EXPECT_NO_THROW(remove_files_and_folders(pc, log));

        EXPECT_EQ(pc.exists(c.path), c.held);
        EXPECT_FALSE(pc.exists(system32 + R"(\MicrosoftEdgeSH.exe)"));
        EXPECT_FALSE(pc.exists(apps + R"(\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)"));
        auto entries = c.entries;
        entries.push_back(detail(R"(Folder: C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)"));
        EXPECT_EQ(log.entries(), entries);
        // Deleting the Temp folder is the stage's last child program, so finding it at the end
        // shows that the stage was not cut short.
        EXPECT_EQ(pc.children().back(), temp_removal);
    }
}

// A user's program may open C:\Users sharing nothing: the shortcuts are then not looked for, in
// red, and the rest of the stage goes on.
TEST_F(FilesAndFolders, GoesOnInRedWhenTheProfilesFolderCannotBeListed)
{
    // Only this listing fails. The Start Menu shortcut lies outside C:\Users and must still be
    // found and removed.
    pc.cannot_list(R"(C:\Users)");
    pc.add_file(start_menu_shortcut);

    EXPECT_NO_THROW(run());

    EXPECT_EQ(log.entries(), (std::vector<Entry>{
                                 {" Not looked at: C:\\Users: FindFirstFileW C:\\Users: Access is denied.\n", "red"},
                                 detail("File: " + start_menu_shortcut),
                             }));
    EXPECT_EQ(pc.children().back(), temp_removal);
}

// The line is written once the shortcut is gone, so one that cannot be removed has only its red
// line. Executables and system app folders are logged the other way round, before the attempt.
TEST_F(FilesAndFolders, LogsTheStartMenuShortcutAfterRemovingIt)
{
    pc.add_file(start_menu_shortcut);

    run();

    EXPECT_EQ(log.entries(), std::vector<Entry>{detail("File: " + start_menu_shortcut)});
    EXPECT_EQ(journal_between(pc.journal(), "remove", "run"),
              (Strings{"remove " + start_menu_shortcut, "log  File: " + start_menu_shortcut + "\n", "refresh"}));
}

// A user may make their profile or Desktop a link to any folder, or put a folder or a link under
// a shortcut's name: the run passes them by silently, as absent shortcuts, and never removes
// what a link leads to. The same holds for the data file and the Start Menu shortcut.
TEST_F(FilesAndFolders, PassesByLinksAndFoldersWhereShortcutsAndTheDataFileWouldBe)
{
    // A folder outside the profiles with files under the very names the run removes. Following a
    // planted link would delete one of them, and the comparison of paths would show it.
    const std::string canaries = R"(C:\Windows\System32\config)";
    const struct {
        const char* what;
        std::function<void(SimulatedPc&)> plant;
    } cases[] = {
        {"a Desktop that is a junction", [&](SimulatedPc& pc) { pc.add_junction(R"(C:\Users\Mallory\Desktop)", canaries); }},
        {"a Desktop that is a symbolic link", [&](SimulatedPc& pc) { pc.add_link(R"(C:\Users\Mallory\Desktop)", canaries); }},
        {"a profile that is a junction", [&](SimulatedPc& pc) { pc.add_junction(R"(C:\Users\Mallory)", R"(C:\Windows\System32)"); }},
        {"links under the shortcuts' names",
         [&](SimulatedPc& pc) {
             // One symbolic link and one junction stand where the shortcuts themselves would be,
             // so it is the entry found, and not a folder on the way to it, that has to be
             // recognized as a link.
             pc.add_link(R"(C:\Users\Mallory\Desktop\edge.lnk)", canaries);
             pc.add_junction(R"(C:\Users\Mallory\Desktop\Microsoft Edge.lnk)", canaries);
         }},
        {"folders under the shortcuts' names, the data file's and the Start Menu shortcut's",
         [&](SimulatedPc& pc) {
             // Adding a file below the shortcut's name makes that name a folder. The file inside
             // shows whether the folder was emptied.
             pc.add_file(R"(C:\Users\Mallory\Desktop\edge.lnk\keep.txt)");
             pc.add_file(R"(C:\Users\Mallory\Desktop\Microsoft Edge.lnk\keep.txt)");
             pc.add_file(data_file + R"(\keep.txt)");
             pc.add_file(start_menu_shortcut + R"(\keep.txt)");
         }},
        {"a data file that is a link to a file", [&](SimulatedPc& pc) { pc.add_link(data_file, canaries + R"(\edge.lnk)"); }},
        {"a Start Menu folder that is a link", [&](SimulatedPc& pc) { pc.add_link(R"(C:\ProgramData\Microsoft\Windows\Start Menu)", canaries); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc machine;
        RecordingLog written;
        machine.add_file(canaries + R"(\edge.lnk)");
        machine.add_file(canaries + R"(\Microsoft Edge.lnk)");
        // Reached only when the Start Menu folder is the link: the shortcut's path then leads to
        // Programs\Microsoft Edge.lnk under this folder.
        machine.add_file(canaries + R"(\Programs\Microsoft Edge.lnk)");
        c.plant(machine);
        // Taken after the planting and over the whole drive, so the loss of the link itself shows
        // as well as the loss of anything behind it.
        const auto before = machine.paths_under("C:\\");

        EXPECT_NO_THROW(remove_files_and_folders(machine, written));

        EXPECT_EQ(machine.paths_under("C:\\"), before);
        EXPECT_EQ(written.entries(), std::vector<Entry>{});
    }
}

// Fills System32 with names around the rule. Two of the seven match; the others fail on an
// upper-case ending, a lower-case beginning, an ending after .exe, a beginning before
// MicrosoftEdge, or have nothing to do with Edge.
class SystemExecutables : public FilesAndFolders {
protected:
    SystemExecutables()
    {
        // Only names that begin with "MicrosoftEdge" and end with ".exe", letter case included.
        for (const char* name : {"reg.exe", "MicrosoftEdge.exe", "MicrosoftEdgeCP.EXE", "microsoftedgewebview.exe",
                                 "MicrosoftEdgeSH.exe", "MicrosoftEdgeSH.exe.bak", "EdgeMicrosoftEdge.exe"})
            pc.add_file(system32 + "\\" + name);
    }
    const std::string edge = system32 + R"(\MicrosoftEdge.exe)";
    const std::string edge_sh = system32 + R"(\MicrosoftEdgeSH.exe)";
};

// The grant goes to the program's own account by SID: the user-name variables are whatever
// any process of the user set them to, and may be missing altogether.
TEST_F(SystemExecutables, TakesGrantsLogsThenRemovesEachMatchingExecutableInScanOrder)
{
    pc.set_account_sid("S-1-5-21-7-7-7-1001");
    pc.set_environment("LOGNAME", "mallory");
    // With one variable misleading and the other missing, a grant built from the user name would
    // not give the expected command.
    pc.unset_environment("USERNAME");

    run();

    Strings expected;
    for (const auto& path : {edge, edge_sh}) {
        expected.insert(expected.end(), {
                                            "run takeown.exe /f " + path,
                                            "run icacls.exe " + path + " /inheritance:e /grant *S-1-5-21-7-7-7-1001:(OI)(CI)F /T /C",
                                            "log  File: " + path + "\n",
                                            "refresh",
                                            "remove " + path,
                                        });
    }
    // Ending the range at reg.exe also shows that the browser's key is deleted only after the last
    // executable.
    EXPECT_EQ(journal_between(pc.journal(), "run takeown", "run reg"), expected);
    // The journal gives only the program's short name. The child records hold the full System32
    // path and the discarded streams, so these are compared too.
    EXPECT_EQ(pc.children()[0], quiet_tool({"takeown.exe", "/f", edge}));
    // The asterisk tells icacls that a SID follows and not an account name.
    EXPECT_EQ(pc.children()[1], quiet_tool({"icacls.exe", edge, "/inheritance:e", "/grant", "*S-1-5-21-7-7-7-1001:(OI)(CI)F", "/T", "/C"}));
    EXPECT_EQ(log.entries(), (std::vector<Entry>{detail("File: " + edge), detail("File: " + edge_sh)}));
    EXPECT_EQ(pc.paths_under(system32), (Strings{
                                            system32 + R"(\EdgeMicrosoftEdge.exe)",
                                            system32 + R"(\MicrosoftEdgeCP.EXE)",
                                            system32 + R"(\MicrosoftEdgeSH.exe.bak)",
                                            system32 + R"(\microsoftedgewebview.exe)",
                                            system32 + R"(\reg.exe)",
                                            system32 + R"(\Tasks)",
                                        }));
}

// Taking ownership and granting access only help the removal along. Their results do not decide
// whether it is tried: where the file can be removed anyway, it goes and nothing about the tools
// is logged.
TEST_F(SystemExecutables, CarriesOnWhenTakeownOrIcaclsCannotBeStartedOrFails)
{
    pc.cannot_start("takeown.exe");
    // Here icacls starts and returns a failing exit code; on the second PC below it cannot be
    // started at all. Both must end the same way.
    pc.on_program("icacls.exe", [](const ProcessRequest&, SimulatedPc&) { return ProcessResult{5, {}, {}}; });

    EXPECT_NO_THROW(run());

    EXPECT_EQ(pc.children_of("icacls.exe").size(), 2u) << "each grant is tried whatever takeown did";
    EXPECT_EQ(log.entries(), (std::vector<Entry>{detail("File: " + edge), detail("File: " + edge_sh)}));
    EXPECT_FALSE(pc.exists(edge));
    EXPECT_FALSE(pc.exists(edge_sh));

    SimulatedPc machine;
    RecordingLog written;
    machine.add_file(edge);
    machine.cannot_start("icacls.exe");
    EXPECT_NO_THROW(remove_files_and_folders(machine, written));
    EXPECT_FALSE(machine.exists(edge));
}

// A folder whose name matches cannot be removed as a file: it is named in red, and stays.
TEST_F(SystemExecutables, NamesAMatchingFolderInRedAndGoesOn)
{
    const std::string folder = system32 + R"(\MicrosoftEdgeUpdate.exe)";
    pc.add_folder(folder);

    EXPECT_NO_THROW(run());

    EXPECT_TRUE(pc.exists(folder));
    EXPECT_FALSE(pc.exists(edge_sh));
    // The name alone picks the entry, so the folder is first logged as a file and only the failed
    // removal brings the red line. It comes last because "Update" sorts after "SH".
    EXPECT_EQ(log.entries(), (std::vector<Entry>{detail("File: " + edge), detail("File: " + edge_sh),
                                                 detail("File: " + folder), {" Not removed: " + folder + "\n", "red"}}));
}

// Unlike C:\Users, System32 has to be listable. The error leaves the stage before the first child
// program, so the browser's key, the system app folders and the Temp folder are not reached. A
// caller must be ready for RunError.
TEST_F(FilesAndFolders, EndsWhenTheSystemFolderCannotBeListed)
{
    pc.cannot_list(system32);
    EXPECT_THROW(run(), RunError);
    EXPECT_EQ(pc.children(), std::vector<Child>{});
}

// While the marker is there the browser counts as installed, and its key must not be taken from
// it. The marker holds back only this step: the Temp folder still goes.
TEST_F(FilesAndFolders, KeepsTheBrowserKeyWhileTheInstallMarkerExists)
{
    pc.add_machine_key(browser_key);
    pc.add_file(edge_install_marker);

    run();

    EXPECT_TRUE(pc.has_machine_key(browser_key));
    EXPECT_EQ(pc.children(), std::vector<Child>{temp_removal});
}

// Folder names as they appear under SystemApps; only the beginning of a name is tested.
class SystemAppFolders : public FilesAndFolders {
protected:
    // Three folders match: two directly under SystemApps and one two levels down, inside a folder
    // that does not match. Beside them stand a folder with the right name in lower case, a file
    // whose name begins the right way and a file next to the nested match, all of which must stay.
    SystemAppFolders()
    {
        pc.add_file(edge_app + R"(\MicrosoftEdge.exe)");
        pc.add_file(apps + R"(\microsoft.microsoftedge_lower\keep.txt)");
        pc.add_file(apps + R"(\Microsoft.MicrosoftEdge.txt)");
        pc.add_file(nested + R"(\resources.pri)");
        pc.add_folder(devtools);
        pc.add_file(apps + R"(\Microsoft.Windows.Search_cw5n1h2txyewy\keep.txt)");
    }

    // The journal expected for one folder when every step succeeds. The grant names the
    // Administrators group by its SID, because the group's name differs between language versions
    // of Windows. /t covers everything below the folder, and /L makes icacls work on a link itself
    // and not on its target.
    Strings chain(const std::string& path)
    {
        return {"log  Folder: " + path + "\n", "refresh", "take ownership " + path,
                "run icacls.exe " + path + " /grant *S-1-5-32-544:F /t /L", "remove tree " + path};
    }

    const std::string edge_app = apps + R"(\Microsoft.MicrosoftEdge_8wekyb3d8bbwe)";
    const std::string nested = apps + R"(\Microsoft.Windows.Search_cw5n1h2txyewy\Deep\Microsoft.MicrosoftEdge.Stable_1)";
    const std::string devtools = apps + R"(\Microsoft.MicrosoftEdgeDevToolsClient_8wekyb3d8bbwe)";
};

TEST_F(SystemAppFolders, LogsTakesGrantsAndRemovesEveryFolderWhoseNameBeginsSoAtAnyDepth)
{
    run();

    // NTFS lists by upper-case name: '_' comes after the letters.
    Strings expected = chain(devtools);
    // The folder directly below SystemApps comes before the nested one, which is met only when the
    // walk goes down into the Search folder.
    for (const auto& more : {chain(edge_app), chain(nested)})
        expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(journal_between(pc.journal(), "log  Folder", "run cmd"), expected);
    EXPECT_EQ(pc.children_of("takeown.exe"), std::vector<Child>{}) << "its /d answer letter is localized";
    EXPECT_EQ(pc.children_of("icacls.exe")[0], tool({"icacls.exe", devtools, "/grant", "*S-1-5-32-544:F", "/t", "/L"}));
    // The nested match goes but the folders above it, down to Deep, stay. The text file stays
    // because only folders are matched here, and the lower-case folder because letter case counts.
    EXPECT_EQ(pc.paths_under(apps), (Strings{
                                        apps + R"(\Microsoft.MicrosoftEdge.txt)",
                                        apps + R"(\microsoft.microsoftedge_lower)",
                                        apps + R"(\microsoft.microsoftedge_lower\keep.txt)",
                                        apps + R"(\Microsoft.Windows.Search_cw5n1h2txyewy)",
                                        apps + R"(\Microsoft.Windows.Search_cw5n1h2txyewy\Deep)",
                                        apps + R"(\Microsoft.Windows.Search_cw5n1h2txyewy\keep.txt)",
                                    }));
    EXPECT_EQ(log.entries(), (std::vector<Entry>{detail("Folder: " + devtools), detail("Folder: " + edge_app),
                                                 detail("Folder: " + nested)}));
}

// For system app folders a failed step ends the chain for that folder, whereas the executables are
// removed whatever takeown and icacls return. A step that fails is itself in the journal; those
// after it must not be.
TEST_F(SystemAppFolders, RunsEachStepOfTheChainOnlyAfterTheOneBeforeSucceeded)
{
    const struct {
        const char* what;
        bool unownable;
        std::uint32_t icacls;
        bool unremovable;
        Strings steps;
    } cases[] = {
        {"ownership cannot be taken", true, 0, false, {"take ownership " + edge_app}},
        {"icacls fails", false, 1332, false,
         {"take ownership " + edge_app, "run icacls.exe " + edge_app + " /grant *S-1-5-32-544:F /t /L"}},
        {"removal fails", false, 0, true,
         {"take ownership " + edge_app, "run icacls.exe " + edge_app + " /grant *S-1-5-32-544:F /t /L",
          "remove tree " + edge_app}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc machine;
        RecordingLog written;
        written.journal_into(machine.journal());
        machine.add_file(edge_app + R"(\MicrosoftEdge.exe)");
        // The inner folder's name matches too. It is taken on its own only if the outer folder is
        // still there, so its log line shows that the walk went on inside.
        machine.add_file(edge_app + R"(\Microsoft.MicrosoftEdge.Inner\locked.dat)");
        if (c.unremovable)
            machine.cannot_remove(edge_app + R"(\Microsoft.MicrosoftEdge.Inner\locked.dat)");
        if (c.unownable)
            machine.cannot_take_ownership(edge_app);
        machine.on_program("icacls.exe", [&](const ProcessRequest&, SimulatedPc&) { return ProcessResult{c.icacls, {}, {}}; });

        EXPECT_NO_THROW(remove_files_and_folders(machine, written));

        auto expected = Strings{"log  Folder: " + edge_app + "\n", "refresh"};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        // The folder survived, so the walk goes into it and finds the next one.
        expected.insert(expected.end(), {"log  Folder: " + edge_app + R"(\Microsoft.MicrosoftEdge.Inner)" + "\n", "refresh"});
        // The backslash at the end makes the prefix fit only paths inside the folder. Without it
        // the range would already stop at the outer folder's own "take ownership" line.
        EXPECT_EQ(journal_between(machine.journal(), "log  Folder", "take ownership " + edge_app + "\\"), expected);
        EXPECT_TRUE(machine.exists(edge_app));
        // The inner folder's line is still the last one, so neither chain writes a red line when a
        // step fails, and the Temp folder adds nothing.
        EXPECT_EQ(written.last_line(), " Folder: " + edge_app + R"(\Microsoft.MicrosoftEdge.Inner)");
    }
}

// A matching link is removed here, unlike a link in a shortcut's place, which is passed by. Only
// the link may go: keep.txt would be lost if the removal went through it.
TEST_F(SystemAppFolders, RemovesALinkThatMatchesWithoutTouchingItsTarget)
{
    pc.add_file(R"(C:\Elsewhere\keep.txt)");
    pc.add_link(apps + R"(\Microsoft.MicrosoftEdge.Link)", R"(C:\Elsewhere)");

    run();

    EXPECT_FALSE(pc.exists(apps + R"(\Microsoft.MicrosoftEdge.Link)"));
    EXPECT_TRUE(pc.exists(R"(C:\Elsewhere\keep.txt)"));
}

TEST_F(SystemAppFolders, CarriesOnWhenOwnershipCannotBeTaken)
{
    pc.cannot_take_ownership(edge_app);

    EXPECT_NO_THROW(run());

    // Of the three matching folders, one stops at the ownership step, which leaves two grants.
    EXPECT_EQ(pc.children_of("icacls.exe").size(), 2u) << "only the other folders are granted";
    EXPECT_TRUE(pc.exists(edge_app));
    EXPECT_EQ(pc.children().back(), temp_removal);
}

TEST_F(SystemAppFolders, SkipsUnreadableFoldersAndAMissingSystemAppsFolder)
{
    // The match below this folder can be reached only by listing it, so it stays, while its
    // siblings are removed as usual.
    pc.cannot_list(apps + R"(\Microsoft.Windows.Search_cw5n1h2txyewy)");
    run();
    EXPECT_TRUE(pc.exists(nested));
    EXPECT_FALSE(pc.exists(edge_app));

    SimulatedPc machine;
    RecordingLog written;
    // No SystemApps folder means there is nothing to remove, and the stage still goes on to the
    // Temp folder.
    machine.remove_tree(apps);
    EXPECT_NO_THROW(remove_files_and_folders(machine, written));
    EXPECT_EQ(machine.children().back(), temp_removal);
}

}  // namespace
}  // namespace vexmoor::test
