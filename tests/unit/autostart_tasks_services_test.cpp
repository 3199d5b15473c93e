#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_error.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

using Strings = std::vector<std::string>;

const std::string system32 = R"(C:\Windows\System32\)";
const std::string active_setup_key =
    R"(SOFTWARE\Microsoft\Active Setup\Installed Components\{9459C573-B17A-45AE-9F64-1857B5D58CEE})";
const std::string run_key = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
const std::string services_key = R"(SYSTEM\CurrentControlSet\Services\)";
const std::string tasks = R"(C:\Windows\System32\Tasks)";

Child reg_delete(const std::string& key)
{
    return {{system32 + "reg.exe", "delete", key, "/f"}, {}, true, true, Stream::inherit, Stream::inherit, 0};
}

const Child task_listing{{system32 + "schtasks.exe", "/query", "/fo", "csv"}, {}, true, true, Stream::capture, Stream::capture, 0};

Child task_removal(const std::string& name)
{
    return {{system32 + "schtasks.exe", "/delete", "/tn", name, "/f"}, {}, true, true, Stream::discard, Stream::discard, 0};
}

Child service_removal(const std::string& name)
{
    return {{system32 + "sc.exe", "delete", name}, {}, true, true, Stream::capture, Stream::capture, 0};
}

class AutostartTasksServices : public testing::Test {
protected:
    AutostartTasksServices() { log.journal_into(pc.journal()); }
    void run() { remove_autostart_tasks_services(pc, log, decide_what_stays(pc)); }

    SimulatedPc pc;
    RecordingLog log;
};

TEST_F(AutostartTasksServices, OnAPcWithoutEdgeOnlyAsksAndWritesNothing)
{
    run();

    EXPECT_EQ(pc.children(), (std::vector<Child>{
                                 reg_delete("HKLM\\" + active_setup_key),
                                 task_listing,
                                 service_removal("edgeupdate"),
                                 service_removal("edgeupdatem"),
                                 reg_delete("HKLM\\" + services_key + "edgeupdate"),
                                 reg_delete("HKLM\\" + services_key + "edgeupdatem"),
                             }));
    EXPECT_EQ(log.entries(), std::vector<Entry>{});
}

TEST_F(AutostartTasksServices, DeletesTheActiveSetupEntryWithItsSubtreeOnly)
{
    pc.add_machine_key(active_setup_key + R"(\Sub)");
    pc.add_machine_key(R"(SOFTWARE\Microsoft\Active Setup\Installed Components\{89820200-ECBD-11cf-8B85-00AA005B4340})");

    run();

    EXPECT_FALSE(pc.has_machine_key(active_setup_key));
    EXPECT_FALSE(pc.has_machine_key(active_setup_key + R"(\Sub)"));
    EXPECT_TRUE(pc.has_machine_key(R"(SOFTWARE\Microsoft\Active Setup\Installed Components\{89820200-ECBD-11cf-8B85-00AA005B4340})"));
}

// The Run block ends quietly at any error; the stage always goes on to the tasks.
TEST(RunValues, DeletesValuesBeginningWithMicrosoftEdgeAndEndsQuietlyAtAnError)
{
    const struct {
        const char* what;
        std::optional<Strings> values;  // none: no Run key
        std::string unreadable;
        std::string undeletable;
        std::vector<Entry> entries;
        Strings left;
    } cases[] = {
        {"matches, decoys and neighbours",
         Strings{"OneDrive", "MicrosoftEdgeAutoLaunch_0F1E", "MicrosoftEdgeUpdate", "microsoftedgeAutoLaunch",
                 "AutoMicrosoftEdge", "MicrosoftEdge"},
         "",
         "",
         {detail("Key: MicrosoftEdgeAutoLaunch_0F1E"), detail("Key: MicrosoftEdgeUpdate"), detail("Key: MicrosoftEdge")},
         {"OneDrive", "microsoftedgeAutoLaunch", "AutoMicrosoftEdge"}},
        {"a name that would forge lines: shown escaped, deleted by its own name",
         Strings{"MicrosoftEdge\r\n\r\nFinished!", "OneDrive"},
         "",
         "",
         {detail("Key: MicrosoftEdge<U+000D><U+000A><U+000D><U+000A>Finished!")},
         {"OneDrive"}},
        {"no values", Strings{}, "", "", {}, {}},
        {"no Run key", std::nullopt, "", "", {}, {}},
        {"a value that cannot be deleted",
         Strings{"MicrosoftEdgeA", "MicrosoftEdgeB", "Other"},
         "",
         "MicrosoftEdgeA",
         {detail("Key: MicrosoftEdgeA")},
         {"MicrosoftEdgeA", "MicrosoftEdgeB", "Other"}},
        {"a name that cannot be read",
         Strings{"MicrosoftEdgeA", "Locked", "MicrosoftEdgeB"},
         "Locked",
         "",
         {},
         {"MicrosoftEdgeA", "Locked", "MicrosoftEdgeB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        if (c.values)
            pc.add_user_key(run_key, *c.values);
        if (!c.unreadable.empty())
            pc.cannot_read_value(run_key, c.unreadable);
        if (!c.undeletable.empty())
            pc.cannot_delete_value(run_key, c.undeletable);

        EXPECT_NO_THROW(remove_autostart_tasks_services(pc, log, decide_what_stays(pc)));

        EXPECT_EQ(log.entries(), c.entries);
        if (c.values) {
            EXPECT_EQ(pc.user_values(run_key), c.left);
        }
        EXPECT_EQ(pc.open_user_keys(), 0);
        EXPECT_EQ(pc.children_of("schtasks.exe").size(), 1u);
    }
}

TEST_F(AutostartTasksServices, LogsEachRunValueBeforeDeletingIt)
{
    pc.add_user_key(run_key, {"MicrosoftEdgeAutoLaunch_0F1E", "MicrosoftEdgeUpdate"});

    run();

    const Strings journal(pc.journal().begin() + 1, pc.journal().begin() + 7);
    EXPECT_EQ(journal, (Strings{
                           "log  Key: MicrosoftEdgeAutoLaunch_0F1E\n",
                           "refresh",
                           "delete value MicrosoftEdgeAutoLaunch_0F1E",
                           "log  Key: MicrosoftEdgeUpdate\n",
                           "refresh",
                           "delete value MicrosoftEdgeUpdate",
                       }));
}

// The window stops a run from its refresh with an exception of its own; the Run block, which
// swallows the run's errors, must let that one through.
TEST_F(AutostartTasksServices, LetsAStopFromTheWindowThroughTheRunValuesBlock)
{
    struct Stopped {};
    pc.add_user_key(run_key, {"MicrosoftEdgeAutoLaunch_0F1E"});
    log.on_refresh = [](int) { throw Stopped{}; };

    EXPECT_THROW(run(), Stopped);

    EXPECT_EQ(pc.user_values(run_key), Strings{"MicrosoftEdgeAutoLaunch_0F1E"});
    EXPECT_EQ(pc.open_user_keys(), 0);
    EXPECT_EQ(pc.children_of("schtasks.exe"), std::vector<Child>{});
}

// As schtasks prints it: a blank line, a header, and a header again before each task folder.
const std::string listing =
    "\r\n"
    "\"TaskName (MicrosoftEdge)\",\"Next Run Time\",\"Status\"\r\n"
    "\"\\MicrosoftEdgeUpdateTaskMachineCore\",\"12/16/2026 10:00:00 AM\",\"Ready\"\r\n"
    "\"\\OneDrive Standalone Update Task\",\"N/A\",\"Ready\"\r\n"
    "\"\\microsoftedgeLower\",\"N/A\",\"Ready\"\r\n"
    "\r\n"
    "\"TaskName\",\"Next Run Time\",\"Status\"\r\n"
    "\"\\Vendor\\Sub\\MicrosoftEdge, with a comma\",\"N/A\",\"Ready\"\r\n"
    "\"\\Vendor\\MicrosoftEdge Caf\xE9\",\"N/A\",\"Ready\"\r\n"
    "\"\\MicrosoftEdgeUpdateTaskMachineCore\",\"12/16/2026 10:00:00 AM\",\"Ready\"\r\n"
    "\"\\MicrosoftEdgeUpdateTaskMachineUA\",\"N/A\",\"Disabled\"\r\n";

TEST_F(AutostartTasksServices, DeletesEveryListedTaskWhoseNameHoldsMicrosoftEdgeAfterLoggingIt)
{
    pc.set_task_listing({listing, 0});
    for (const char* name : {R"(\MicrosoftEdgeUpdateTaskMachineCore)", R"(\OneDrive Standalone Update Task)",
                             R"(\microsoftedgeLower)", R"(\Vendor\Sub\MicrosoftEdge, with a comma)",
                             "\\Vendor\\MicrosoftEdge Caf\xC3\xA9", R"(\MicrosoftEdgeUpdateTaskMachineUA)"})
        pc.add_file(tasks + name);

    run();

    const Strings names = {
        R"(\MicrosoftEdgeUpdateTaskMachineCore)",
        R"(\Vendor\Sub\MicrosoftEdge, with a comma)",
        "\\Vendor\\MicrosoftEdge Caf\xC3\xA9",
        R"(\MicrosoftEdgeUpdateTaskMachineCore)",
        R"(\MicrosoftEdgeUpdateTaskMachineUA)",
    };
    std::vector<Child> removals;
    std::vector<Entry> entries;
    Strings journal;
    for (const auto& name : names) {
        removals.push_back(task_removal(name));
        entries.push_back(detail("Task: " + name));
        journal.insert(journal.end(), {"log  Task: " + name + "\n", "refresh", "run schtasks.exe /delete /tn " + name + " /f"});
    }
    const auto run_by_schtasks = pc.children_of("schtasks.exe");
    EXPECT_EQ(run_by_schtasks.front(), task_listing);
    EXPECT_EQ(std::vector<Child>(run_by_schtasks.begin() + 1, run_by_schtasks.end()), removals);
    EXPECT_EQ(log.entries(), entries);
    EXPECT_EQ(Strings(pc.journal().begin() + 2, pc.journal().begin() + 2 + 15), journal);
}

// A task's name is whatever its creator chose: a control character in it is shown escaped, and
// the task is deleted under its own name.
TEST_F(AutostartTasksServices, ShowsControlCharactersOfATaskNameEscapedAndDeletesItByItsName)
{
    const std::string name = "\\MicrosoftEdgeUpdate\x1B[2K\x0B Finished!";
    pc.set_task_listing({"\"TaskName\",\"Next Run Time\",\"Status\"\r\n\"" + name + "\",\"N/A\",\"Ready\"\r\n", 0});
    pc.add_file(tasks + name);

    run();

    EXPECT_EQ(log.entries(), std::vector<Entry>{detail("Task: \\MicrosoftEdgeUpdate<U+001B>[2K<U+000B> Finished!")});
    EXPECT_EQ(pc.children_of("schtasks.exe").back(), task_removal(name));
}

TEST_F(AutostartTasksServices, UsesWhateverTheListingPrintedWhateverItsStatus)
{
    const struct {
        std::string out;
        std::uint32_t status;
        std::vector<Entry> entries;
    } cases[] = {
        {"", 1, {}},
        {"\"TaskName\",\"Next Run Time\",\"Status\"\r\n", 0, {}},
        {"\"TaskName\",\"Next Run Time\",\"Status\"\r\n\"\\MicrosoftEdgeUpdateTaskMachineCore\",\"N/A\",\"Ready\"\r\n", 1,
         {detail(R"(Task: \MicrosoftEdgeUpdateTaskMachineCore)")}},
    };
    for (const auto& c : cases) {
        SimulatedPc machine;
        RecordingLog written;
        machine.set_task_listing({c.out, c.status});
        machine.add_file(tasks + R"(\MicrosoftEdgeUpdateTaskMachineCore)");

        EXPECT_NO_THROW(remove_autostart_tasks_services(machine, written, decide_what_stays(machine)));

        EXPECT_EQ(written.entries(), c.entries) << c.out;
        EXPECT_EQ(machine.children_of("sc.exe").size(), 2u);
    }
}

// The listing is printed in the ANSI code page, which carries a character it lacks as '?' or as
// its nearest look-alike: a fullwidth quote (U+FF02) as '"', a fullwidth comma (U+FF0C) as ','.
// A user's task named with them forges its line. Each line here is what such a name prints as;
// none is Edge's, and the agent's task, which the old reading took the first field for, stays.
TEST(ScheduledTasks, PassesByLinesANameForgedAfterTheCodePageMappedIt)
{
    const std::string header = "\"TaskName\",\"Next Run Time\",\"Status\"\r\n";
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"quote, comma, quote: a field more", R"("\Contoso Agent","MicrosoftEdge","N/A","Ready")"},
        {"a field more, the first holding Edge's name",
         R"("\MicrosoftEdgeUpdateTaskMachineCore","Contoso Agent","N/A","Ready")"},
        {"quote and comma: an unquoted field", R"("\Contoso Agent",MicrosoftEdge","N/A","Ready")"},
        {"two quotes: a quote in the name", R"("\Contoso Agent"",""MicrosoftEdge","N/A","Ready")"},
        {"a character the code page lacks", R"("\Contoso Agent? MicrosoftEdge","N/A","Ready")"},
        {"a fullwidth colon", R"("\Contoso Agent: MicrosoftEdge","N/A","Ready")"},
        {"fewer fields than the header", R"("\Contoso Agent MicrosoftEdge","Ready")"},
        {"a line that is no task's", "MicrosoftEdge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        pc.add_task(R"(\Contoso Agent)");
        pc.add_file(tasks + R"(\MicrosoftEdgeUpdateTaskMachineCore)");
        pc.set_task_listing({header + R"("\Contoso Agent","N/A","Ready")" + "\r\n" + c.line + "\r\n", 0});

        remove_autostart_tasks_services(pc, log, decide_what_stays(pc));

        EXPECT_EQ(pc.children_of("schtasks.exe"), std::vector<Child>{task_listing});
        EXPECT_EQ(pc.tasks(), Strings{R"(\Contoso Agent)"});
        EXPECT_EQ(log.entries(), std::vector<Entry>{});
    }
}

// The scheduler keeps each task as a file at its path under the task folder. A listed name that
// is no such path is not a task of this PC's: the code page's best-fit mapping turns a fullwidth
// backslash (U+FF3C) into '\\' and a fullwidth full stop (U+FF0E) into '.', so a user's task
// lists as a path that climbs into Windows's own tasks.
TEST(ScheduledTasks, DeletesOnlyATaskWhoseNameIsThePathOfATaskFileTheWalkFound)
{
    const std::string climbing = R"(\MicrosoftEdge\..\Microsoft\Windows\Defrag\ScheduledDefrag)";
    const std::string fullwidth = "MicrosoftEdge\xEF\xBC\xBC\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBC" "Microsoft"
                                  "\xEF\xBC\xBC" "Windows\xEF\xBC\xBC" "Defrag\xEF\xBC\xBC" "ScheduledDefrag";
    const std::string user_folder = tasks + R"(\Microsoft\Windows\SyncCenter\Budget)";
    const struct {
        const char* what;
        std::string listed;
        std::function<void(SimulatedPc&)> set_up;
        bool deleted;
    } cases[] = {
        {"its file", R"(\Vendor\MicrosoftEdgeSync)",
         [](SimulatedPc& pc) { pc.add_file(tasks + R"(\Vendor\MicrosoftEdgeSync)"); }, true},
        {"its file in another case", R"(\Vendor\MicrosoftEdgeSync)",
         [](SimulatedPc& pc) { pc.add_file(tasks + R"(\vendor\MICROSOFTEDGESYNC)"); }, true},
        {"no file", R"(\Vendor\MicrosoftEdgeSync)", [](SimulatedPc&) {}, false},
        {"a folder in the file's place", R"(\Vendor\MicrosoftEdgeSync)",
         [](SimulatedPc& pc) { pc.add_folder(tasks + R"(\Vendor\MicrosoftEdgeSync)"); }, false},
        {"a file of that name elsewhere", R"(\Vendor\MicrosoftEdgeSync)",
         [](SimulatedPc& pc) { pc.add_file(tasks + R"(\MicrosoftEdgeSync)"); }, false},
        {"a name that climbs out of its folder", climbing,
         [&](SimulatedPc& pc) { pc.add_file(tasks + "\\" + fullwidth); }, false},
        {"its file in a folder a user made", R"(\Microsoft\Windows\SyncCenter\Budget\MicrosoftEdgeSync)",
         [&](SimulatedPc& pc) {
             pc.add_file(user_folder + R"(\MicrosoftEdgeSync)");
             pc.set_owner(user_folder, "S-1-5-21-1004336348-1177238915-682003330-1002");
         },
         false},
        {"its file behind a junction", R"(\Vendor\MicrosoftEdgeSync)",
         [](SimulatedPc& pc) {
             pc.add_file(R"(C:\Elsewhere\MicrosoftEdgeSync)");
             pc.add_junction(tasks + R"(\Vendor)", R"(C:\Elsewhere)");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        pc.add_task(R"(\Microsoft\Windows\Defrag\ScheduledDefrag)");
        c.set_up(pc);
        pc.set_task_listing({"\"TaskName\",\"Next Run Time\",\"Status\"\r\n"
                             "\"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag\",\"N/A\",\"Ready\"\r\n"
                             "\"" + c.listed + "\",\"N/A\",\"Ready\"\r\n",
                             0});

        remove_autostart_tasks_services(pc, log, decide_what_stays(pc));

        std::vector<Child> expected = {task_listing};
        if (c.deleted)
            expected.push_back(task_removal(c.listed));
        EXPECT_EQ(pc.children_of("schtasks.exe"), expected);
        EXPECT_EQ(log.entries(), c.deleted ? std::vector<Entry>{detail("Task: " + c.listed)} : std::vector<Entry>{});
        EXPECT_EQ(pc.tasks(), Strings{R"(\Microsoft\Windows\Defrag\ScheduledDefrag)"});
    }
}

// A listing whose header is not the tool's own has no lines to go by.
TEST(ScheduledTasks, TakesNoNameFromAListingWhoseHeaderIsNotQuotedFields)
{
    SimulatedPc pc;
    RecordingLog log;
    pc.set_task_listing({"TaskName,Next Run Time,Status\r\n\"\\MicrosoftEdgeUpdateTaskMachineCore\",\"N/A\",\"Ready\"\r\n", 0});

    remove_autostart_tasks_services(pc, log, decide_what_stays(pc));

    EXPECT_EQ(pc.children_of("schtasks.exe"), std::vector<Child>{task_listing});
}

TEST_F(AutostartTasksServices, EndsBeforeDeletingAnyTaskWhenTheListingCannotBeDecoded)
{
    pc.set_task_listing({listing, 0});
    pc.cannot_decode(listing);
    pc.add_file(tasks + R"(\MicrosoftEdgeUpdateTaskMachineCore)");

    EXPECT_THROW(run(), RunError);

    EXPECT_EQ(pc.children_of("schtasks.exe"), std::vector<Child>{task_listing});
    EXPECT_EQ(log.entries(), std::vector<Entry>{});
    EXPECT_TRUE(pc.exists(tasks + R"(\MicrosoftEdgeUpdateTaskMachineCore)"));
}

TEST_F(AutostartTasksServices, RemovesTaskFilesBeginningWithMicrosoftEdgeInEveryTaskFolder)
{
    for (const char* file : {R"(\MicrosoftEdgeUpdateTaskMachineCore)", R"(\OneDrive Standalone Update Task)",
                             R"(\microsoftedgeLower)", R"(\Vendor\MicrosoftEdgeUpdateTaskMachineUA)",
                             R"(\Vendor\AMicrosoftEdge)", R"(\Vendor\Deep\MicrosoftEdgeDeep)",
                             R"(\MicrosoftEdgeFolder\keep)"})
        pc.add_file(tasks + file);
    pc.add_file(tasks + R"(\Locked\MicrosoftEdgeUnreadable)");
    pc.cannot_list(tasks + R"(\Locked)");

    run();

    EXPECT_EQ(pc.paths_under(tasks), (Strings{
                                          tasks + R"(\Locked)",
                                          tasks + R"(\Locked\MicrosoftEdgeUnreadable)",
                                          tasks + R"(\MicrosoftEdgeFolder)",
                                          tasks + R"(\MicrosoftEdgeFolder\keep)",
                                          tasks + R"(\microsoftedgeLower)",
                                          tasks + R"(\OneDrive Standalone Update Task)",
                                          tasks + R"(\Vendor)",
                                          tasks + R"(\Vendor\AMicrosoftEdge)",
                                          tasks + R"(\Vendor\Deep)",
                                      }));
    EXPECT_EQ(log.entries(), std::vector<Entry>{});
}

// Any user can put a file under the task folder and mark it read-only, hold it open or deny its
// deletion: none of that may keep the services and everything after them from going. A file
// that is gone, or no file, by its turn is passed by, and no line names it.
TEST(TaskFiles, ClearsReadOnlyAndLeavesAFileThatStillCannotGoWithARedLine)
{
    // Its name is the user's to choose: a right-to-left override must not disguise the red line.
    const std::string file = tasks + R"(\Microsoft\Windows\SyncCenter\MicrosoftEdgeUpdateTaskUser)" "\xE2\x80\xAE" "lmx.exe";
    const std::string shown = tasks + R"(\Microsoft\Windows\SyncCenter\MicrosoftEdgeUpdateTaskUser<U+202E>lmx.exe)";
    const struct {
        const char* what;
        std::function<void(SimulatedPc&, const std::string&)> block;
        Strings journal;  // from the removal on
        std::vector<Entry> entries;  // before the service's line
    } cases[] = {
        {"read-only", &SimulatedPc::set_read_only, {"clear read-only " + file, "remove " + file}, {}},
        {"held open by another program", &SimulatedPc::hold_open, {"log  Not removed: " + shown + "\n", "refresh"},
         {{" Not removed: " + shown + "\n", "red"}}},
        {"refused by its rules", &SimulatedPc::cannot_remove, {"log  Not removed: " + shown + "\n", "refresh"},
         {{" Not removed: " + shown + "\n", "red"}}},
        // Between the walk and its removal: no file is left, so no line.
        {"gone by its turn",
         [](SimulatedPc& pc, const std::string& path) {
             pc.when_removing(path, [path](SimulatedPc& machine) { machine.remove_file(path); });
         },
         {}, {}},
        {"a folder in its place by its turn",
         [](SimulatedPc& pc, const std::string& path) {
             pc.when_removing(path, [path](SimulatedPc& machine) {
                 machine.remove_file(path);
                 machine.add_folder(path);
             });
         },
         {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        log.journal_into(pc.journal());
        pc.add_file(file);
        pc.add_file(tasks + R"(\Microsoft\Windows\SyncCenter\Zz\MicrosoftEdgeAfter)");
        c.block(pc, file);
        pc.add_service("edgeupdate");

        EXPECT_NO_THROW(remove_autostart_tasks_services(pc, log, decide_what_stays(pc)));

        auto entries = c.entries;
        entries.push_back(detail("Service: edgeupdate"));
        EXPECT_EQ(log.entries(), entries);
        EXPECT_EQ(pc.is_file(file), !c.entries.empty());
        EXPECT_FALSE(pc.exists(tasks + R"(\Microsoft\Windows\SyncCenter\Zz\MicrosoftEdgeAfter)"));
        const auto& journal = pc.journal();
        const auto at = std::find_if(journal.begin(), journal.end(), [&](const std::string& line) {
            return line.find(file) != std::string::npos || line.find(shown) != std::string::npos;
        });
        EXPECT_EQ(Strings(at, std::min(journal.end(), at + static_cast<std::ptrdiff_t>(c.journal.size()))), c.journal);
    }
}

// A user can make folders under the task folder (Microsoft\Windows\SyncCenter is one) and put in
// them what they like, a junction aimed at any folder among it. A junction SYSTEM owns and grants
// the user full control (a profile's compatibility junctions) can be re-pointed and moved there,
// so no junction is gone into, whoever owns it; and a folder only when Windows, an administrator
// or the run's own account owns it: everything in a folder a user made is the user's.
TEST(TaskFiles, GoIntoNoJunctionAndOnlyIntoFoldersThatWindowsAnAdministratorOrTheRunOwn)
{
    const std::string planted = tasks + R"(\Microsoft\Windows\SyncCenter\Budget)";
    const std::string documents = R"(C:\Users\Bob\Documents)";
    const std::string run_account = "S-1-5-21-1004336348-1177238915-682003330-500";
    const std::string trusted_installer = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    const struct {
        bool junction;
        std::string owner;
        bool entered;
    } cases[] = {
        {true, "S-1-5-18", false},
        {true, "S-1-5-32-544", false},
        {true, trusted_installer, false},
        {true, run_account, false},
        {true, "S-1-5-21-1004336348-1177238915-682003330-1002", false},
        {false, "S-1-5-18", true},
        {false, "S-1-5-32-544", true},
        {false, trusted_installer, true},
        {false, run_account, true},
        {false, "S-1-5-21-1004336348-1177238915-682003330-1002", false},  // the user who made it
        {false, "S-1-5-32-545", false},                                   // Users
        {false, trusted_installer.substr(0, trusted_installer.size() - 1), false},
        {false, run_account + "1", false},
        {false, "S-1-5-32-5440", false},  // begins as Administrators' does
        {false, "S-1-5-18-1", false},
        {false, "", false},  // an owner that cannot be read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.junction ? "junction owned by " : "folder owned by ") + c.owner);
        SimulatedPc pc;
        RecordingLog log;
        pc.set_account_sid(run_account);
        pc.add_file(tasks + R"(\Microsoft\Windows\SyncCenter\MicrosoftEdgeSync)");
        const std::string inside = c.junction ? documents : planted;
        pc.add_file(inside + R"(\MicrosoftEdge budget.xlsx)");
        pc.add_file(inside + R"(\2026\MicrosoftEdge taxes.xlsx)");
        if (c.junction)
            pc.add_junction(planted, documents);
        pc.set_owner(planted, c.owner);

        remove_autostart_tasks_services(pc, log, decide_what_stays(pc));

        EXPECT_EQ(pc.exists(inside + R"(\MicrosoftEdge budget.xlsx)"), !c.entered);
        EXPECT_EQ(pc.exists(inside + R"(\2026\MicrosoftEdge taxes.xlsx)"), !c.entered);
        EXPECT_FALSE(pc.exists(tasks + R"(\Microsoft\Windows\SyncCenter\MicrosoftEdgeSync)"));
        EXPECT_TRUE(pc.exists(planted));
        EXPECT_EQ(log.entries(), std::vector<Entry>{});
    }
}

// A file a user holds open in a folder of their own under the task folder is never reached: no red
// line, and nothing for the exit code to count.
TEST(TaskFiles, LeaveAFileHeldOpenInAUsersFolderUnseen)
{
    SimulatedPc pc;
    RecordingLog log;
    const std::string held = tasks + R"(\Mallory\MicrosoftEdgeHeld)";
    pc.add_file(held);
    pc.hold_open(held);
    pc.set_owner(tasks + R"(\Mallory)", "S-1-5-21-1004336348-1177238915-682003330-1002");

    remove_autostart_tasks_services(pc, log, decide_what_stays(pc));

    EXPECT_EQ(log.entries(), std::vector<Entry>{});
    EXPECT_TRUE(pc.exists(held));
}

// An oplock on the first file lets a user stop the run there and swap the folder it is deleting in
// for a junction to any other folder. The next file still goes from the folder that was listed.
TEST_F(AutostartTasksServices, DeletesEachTaskFileInTheFolderItWasListedInWhateverHappensToThatFoldersPath)
{
    const std::string sync = tasks + R"(\Microsoft\Windows\SyncCenter)";
    const std::string aimed_at = R"(C:\Users\Bob\Documents)";
    pc.add_file(sync + R"(\MicrosoftEdgeA)");
    pc.add_file(sync + R"(\MicrosoftEdgeB)");
    pc.add_file(aimed_at + R"(\MicrosoftEdgeA)");
    pc.add_file(aimed_at + R"(\MicrosoftEdgeB)");
    pc.when_removing(sync + R"(\MicrosoftEdgeA)", [&](SimulatedPc& machine) {
        machine.move(sync, sync + ".old");
        machine.add_junction(sync, aimed_at);
        machine.set_owner(sync, "S-1-5-21-1004336348-1177238915-682003330-1002");
    });

    run();

    EXPECT_TRUE(pc.exists(aimed_at + R"(\MicrosoftEdgeA)"));
    EXPECT_TRUE(pc.exists(aimed_at + R"(\MicrosoftEdgeB)"));
    EXPECT_EQ(pc.paths_under(sync + ".old"), Strings{});
}

TEST(Services, LogsOnlyTheServicesScDeletedAndDeletesBothKeysRegardless)
{
    const struct {
        Strings services;
        std::vector<Entry> entries;
    } cases[] = {
        {{"edgeupdate", "edgeupdatem"}, {detail("Service: edgeupdate"), detail("Service: edgeupdatem")}},
        {{"edgeupdatem"}, {detail("Service: edgeupdatem")}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SimulatedPc pc;
        RecordingLog log;
        log.journal_into(pc.journal());
        for (const auto& service : c.services)
            pc.add_service(service);
        pc.add_machine_key(services_key + R"(edgeupdate\Parameters)");
        pc.add_machine_key(services_key + "edgeupdatem");
        pc.add_machine_key(services_key + "edgeupdatex");

        remove_autostart_tasks_services(pc, log, decide_what_stays(pc));

        EXPECT_EQ(log.entries(), c.entries);
        EXPECT_EQ(pc.children_of("sc.exe"), (std::vector<Child>{service_removal("edgeupdate"), service_removal("edgeupdatem")}));
        EXPECT_FALSE(pc.has_machine_key(services_key + "edgeupdate"));
        EXPECT_FALSE(pc.has_machine_key(services_key + "edgeupdatem"));
        EXPECT_TRUE(pc.has_machine_key(services_key + "edgeupdatex"));
        // Each line comes right after its own sc, and both keys only after both services.
        const auto& journal = pc.journal();
        const auto sc = std::find(journal.begin(), journal.end(), "run sc.exe delete edgeupdate");
        ASSERT_NE(sc, journal.end());
        Strings expected = {"run sc.exe delete edgeupdate"};
        if (c.services.size() == 2)
            expected.insert(expected.end(), {"log  Service: edgeupdate\n", "refresh"});
        expected.push_back("run sc.exe delete edgeupdatem");
        if (!c.services.empty())
            expected.insert(expected.end(), {"log  Service: edgeupdatem\n", "refresh"});
        expected.push_back(R"(run reg.exe delete HKLM\SYSTEM\CurrentControlSet\Services\edgeupdate /f)");
        expected.push_back(R"(run reg.exe delete HKLM\SYSTEM\CurrentControlSet\Services\edgeupdatem /f)");
        EXPECT_EQ(Strings(sc, journal.end()), expected);
    }
}

}  // namespace
}  // namespace vexmoor::test
