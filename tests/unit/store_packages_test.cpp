#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/run_error.h"
#include "removal/end_state.h"
#include "removal/remove_edge.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

using Strings = std::vector<std::string>;

const std::string powershell = R"(C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe)";
const std::string sid_text =
    "(New-Object System.Security.Principal.NTAccount($env:USERNAME)).Translate([System.Security.Principal.SecurityIdentifier]).Value";
const std::string package_text =
    R"(Get-AppxPackage -AllUsers | Where-Object {$_.PackageFullName -like "*microsoftedge*" -or )"
    R"($_.PackageFullName -like "Microsoft.Edge.GameAssist_*_8wekyb3d8bbwe"} | Select-Object -ExpandProperty PackageFullName)";
const std::string store = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Appx\AppxAllUserStore\)";
const std::string sid = "S-1-5-21-4242-1001";

const std::string stable = "Microsoft.MicrosoftEdge.Stable_120.0.2210.91_neutral__8wekyb3d8bbwe";
// The odd capitals show that a name must reach the keys, the commands and the log exactly as the
// query printed it.
const std::string legacy = "microsoft.microsoftEDGE_44.19041.1266.0_neutral__8wekyb3d8bbwe";

// The SID script is passed without -Command, which makes three arguments against the package
// query's four. The two predicates below rely on that difference.
const Child sid_query{{powershell, "-NoProfile", sid_text}, {}, true, true, Stream::capture, Stream::inherit, 0};
const Child package_query{{powershell, "-NoProfile", "-Command", package_text}, {}, true, true, Stream::capture, Stream::inherit, 0};

// The text stays one single argument, so "2>$null" in it is a redirection for PowerShell to carry
// out. Unlike the two queries, whose output the stage reads, a removal command inherits both
// streams.
Child remove_command(const std::string& text)
{
    return {{powershell, "-NoProfile", "-Command", text}, {}, true, true, Stream::inherit, Stream::inherit, 0};
}

// The count alone is enough: the package query and the removal commands all have four arguments.
bool is_sid_query(const ProcessRequest& request)
{
    return request.argv.size() == 3;
}

// The count is tested first because the SID query has no argv[3] to look at. The prefix then keeps
// out the removal commands, which have four arguments as well.
bool is_package_query(const ProcessRequest& request)
{
    return request.argv.size() == 4 && request.argv[3].starts_with("Get-AppxPackage");
}

class StorePackages : public testing::Test {
protected:
    StorePackages()
    {
        // The blank in front and the CR LF behind must be trimmed off, since the expected key
        // names hold the bare SID.
        pc.set_sid_query({" " + sid + "\r\n", 0});
        log.journal_into(pc.journal());
    }

    // Declared before the log, which writes into this PC's journal: members are destroyed in
    // reverse order, so the journal outlives its writer.
    SimulatedPc pc;
    RecordingLog log;
};

TEST_F(StorePackages, AsksForTheSidAndThePackagesAndStopsWhenThereAreNone)
{
    // With another package installed, it is the Edge filter that finds nothing and not an empty
    // PC.
    pc.add_appx_package("Microsoft.WindowsCalculator_11.2311.0.0_x64__8wekyb3d8bbwe");

    remove_store_packages(pc, log);

    // Both queries run even so, the SID first, because the stage learns only from the second that
    // there is nothing to do.
    EXPECT_EQ(pc.children(), (std::vector<Child>{sid_query, package_query}));
    EXPECT_EQ(pc.created_machine_keys(), Strings{});
    EXPECT_EQ(log.entries(), std::vector<Entry>{});
}

// The end-of-life marks are there while the removal commands run, and gone before the name is
// logged; left behind, they make Windows's cumulative updates fail. The deprovisioned mark stays.
TEST_F(StorePackages, MarksRemovesUnmarksEndOfLifeAndLogsEachPackageInQueryOrderWithItsNameUnchanged)
{
    pc.add_appx_package(stable);
    pc.add_appx_package("Microsoft.WindowsCalculator_11.2311.0.0_x64__8wekyb3d8bbwe");
    pc.add_appx_package(legacy);

    remove_store_packages(pc, log);

    // The first two entries are the SID and package queries, which the test above covers.
    const Strings after_queries(pc.journal().begin() + 2, pc.journal().end());
    // Each package passes through nine steps before the next one starts: three keys created, two
    // removals, two keys deleted, the name logged, a refresh. The second blank after "log" belongs
    // to the logged text, which starts with one.
    EXPECT_EQ(after_queries, (Strings{
                                 "create HKLM\\" + store + "EndOfLife\\" + sid + "\\" + stable,
                                 "create HKLM\\" + store + "EndOfLife\\S-1-5-18\\" + stable,
                                 "create HKLM\\" + store + "Deprovisioned\\" + stable,
                                 "run powershell.exe -NoProfile -Command Remove-AppxPackage -Package " + stable + " 2>$null",
                                 "run powershell.exe -NoProfile -Command Remove-AppxPackage -Package " + stable + " -AllUsers 2>$null",
                                 "delete HKLM\\" + store + "EndOfLife\\" + sid + "\\" + stable,
                                 "delete HKLM\\" + store + "EndOfLife\\S-1-5-18\\" + stable,
                                 "log  " + stable + "\n",
                                 "refresh",
                                 "create HKLM\\" + store + "EndOfLife\\" + sid + "\\" + legacy,
                                 "create HKLM\\" + store + "EndOfLife\\S-1-5-18\\" + legacy,
                                 "create HKLM\\" + store + "Deprovisioned\\" + legacy,
                                 "run powershell.exe -NoProfile -Command Remove-AppxPackage -Package " + legacy + " 2>$null",
                                 "run powershell.exe -NoProfile -Command Remove-AppxPackage -Package " + legacy + " -AllUsers 2>$null",
                                 "delete HKLM\\" + store + "EndOfLife\\" + sid + "\\" + legacy,
                                 "delete HKLM\\" + store + "EndOfLife\\S-1-5-18\\" + legacy,
                                 "log  " + legacy + "\n",
                                 "refresh",
                             }));
    // Children 0 and 1 are the queries, so the first package's commands are 2 and 3. Comparing
    // them as requests also covers the full program path and the streams, which the journal lines
    // leave out.
    EXPECT_EQ(pc.children()[2], remove_command("Remove-AppxPackage -Package " + stable + " 2>$null"));
    EXPECT_EQ(pc.children()[3], remove_command("Remove-AppxPackage -Package " + stable + " -AllUsers 2>$null"));
    EXPECT_EQ(log.entries(), (std::vector<Entry>{{" " + stable + "\n", ""}, {" " + legacy + "\n", ""}}));
    EXPECT_EQ(pc.appx_packages(), Strings{"Microsoft.WindowsCalculator_11.2311.0.0_x64__8wekyb3d8bbwe"});
    EXPECT_EQ(pc.machine_subkeys(store + "EndOfLife\\" + sid), Strings{});
    EXPECT_EQ(pc.machine_subkeys(store + "EndOfLife\\S-1-5-18"), Strings{});
    EXPECT_EQ(pc.machine_subkeys(store + "Deprovisioned"), (Strings{stable, legacy}));
}

// Game Assist is staged from EdgeCore and named without "MicrosoftEdge": it is one of Edge's
// packages all the same, Microsoft's own by its publisher, whatever its version and letter case.
TEST_F(StorePackages, FindsGameAssistBesideEdgesPackagesAndHandlesItAsOneOfThem)
{
    const struct {
        std::string name;
        bool edges;
    } packages[] = {
        {stable, true},
        {"Microsoft.Edge.GameAssist_1.0.3336.0_x64__8wekyb3d8bbwe", true},
        {"MICROSOFT.EDGE.GAMEASSIST_1.0.3400.1_arm64__8WEKYB3D8BBWE", true},
        {"Microsoft.Edge.GameAssist_1.0.3336.0_x64__q4d96b2w5wcc2", false},  // another publisher's
        {"Microsoft.Edge.GameAssistant_1.0.0.0_x64__8wekyb3d8bbwe", false},
        {"Contoso.Microsoft.Edge.GameAssist_1.0.0.0_x64__8wekyb3d8bbwe", false},
        {"Microsoft.Edge.GameAssist_1.0.3336.0_x64__8wekyb3d8bbwe.Beta_1.0_x64__q4d96b2w5wcc2", false},
        {"Microsoft.WindowsCalculator_11.2311.0.0_x64__8wekyb3d8bbwe", false},
    };
    for (const auto& package : packages)
        pc.add_appx_package(package.name);
    const auto before = edge_left(pc, true).left;

    remove_store_packages(pc, log);

    std::vector<Entry> logged;
    Strings left;
    for (const auto& package : packages) {
        SCOPED_TRACE(package.name);
        const auto children = pc.children();
        EXPECT_EQ(std::ranges::find(before, Leftover{"Store package", package.name}) != before.end(), package.edges);
        EXPECT_EQ(pc.has_machine_key(store + "Deprovisioned\\" + package.name), package.edges);
        for (const auto& command : {"Remove-AppxPackage -Package " + package.name + " 2>$null",
                                    "Remove-AppxPackage -Package " + package.name + " -AllUsers 2>$null"}) {
            EXPECT_EQ(std::ranges::find(children, remove_command(command)) != children.end(), package.edges);
        }
        if (package.edges)
            logged.push_back({" " + package.name + "\n", ""});
        else
            left.push_back(package.name);
    }
    EXPECT_EQ(log.entries(), logged);
    EXPECT_EQ(pc.appx_packages(), left);
    EXPECT_EQ(pc.machine_subkeys(store + "EndOfLife\\" + sid), Strings{});
}

// Marks of Edge packages that earlier runs (or older versions) left, under any SID and in
// Windows's own Deleted branch, go too, also when no package is installed any more. Nothing
// else there is touched.
TEST_F(StorePackages, DeletesEveryEdgeEndOfLifeMarkEarlierRunsLeftAndNothingElse)
{
    const std::string other = "Microsoft.WindowsCalculator_11.2311.0.0_x64__8wekyb3d8bbwe";
    const struct {
        const char* key;
        bool stays;
    } marks[] = {
        {"EndOfLife\\S-1-5-21-77-1001\\Microsoft.MicrosoftEdge.Stable_118.0_neutral__8wekyb3d8bbwe", false},
        {"EndOfLife\\S-1-5-18\\microsoft.microsoftedge_44.19041_neutral__8wekyb3d8bbwe", false},
        {"EndOfLife\\S-1-12-1-3523-2948\\Microsoft.MICROSOFTEDGEDevToolsClient_1000_neutral", false},
        {"EndOfLife\\S-1-5-21-77-1001\\Contoso.MicrosoftEdgeHelper_2.1.0.0_x64__q4d96b2w5wcc2", false},
        {"Deleted\\EndOfLife\\S-1-5-21-77-1002\\Microsoft.MicrosoftEdge.Stable_117.0_neutral__8wekyb3d8bbwe", false},
        {"EndOfLife\\S-1-5-21-77-1001\\Microsoft.Edge.GameAssist_1.0.3000.0_x64__8wekyb3d8bbwe", false},
        {"Deleted\\EndOfLife\\S-1-5-18\\microsoft.edge.gameassist_1.0.2900.0_x64__8WEKYB3D8BBWE", false},
        {"EndOfLife\\S-1-5-18\\Microsoft.Edge.GameAssist_1.0.3000.0_x64__q4d96b2w5wcc2", true},
        {"EndOfLife\\S-1-5-18\\Microsoft.Edge.GameAssist_1.0.3000.0_x64__8wekyb3d8bbwe.Contoso_1.0_x64__q4d96b2w5wcc2", true},
        {"EndOfLife\\S-1-5-18\\Microsoft.WindowsCalculator_11.2311.0.0_x64__8wekyb3d8bbwe", true},
        {"Deleted\\EndOfLife\\S-1-5-21-77-1002\\Microsoft.Edgeless_1.0_neutral", true},
        {"EndOfLife\\S-1-5-21-77-1001\\Contoso.Tool\\MicrosoftEdge", true},  // a key below a mark is no mark
        {"Deprovisioned\\Microsoft.MicrosoftEdge.Stable_118.0_neutral__8wekyb3d8bbwe", true},
        {"Applications\\Microsoft.MicrosoftEdge.Stable_118.0_neutral__8wekyb3d8bbwe", true},
    };
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "an Edge package installed" : "no Edge package installed");
        SimulatedPc machine;
        RecordingLog written;
        machine.set_sid_query({sid + "\r\n", 0});
        machine.add_appx_package(other);
        if (installed)
            machine.add_appx_package(stable);
        for (const auto& mark : marks)
            machine.add_machine_key(store + mark.key);

        remove_store_packages(machine, written);

        for (const auto& mark : marks)
            EXPECT_EQ(machine.has_machine_key(store + mark.key), mark.stays) << mark.key;
        EXPECT_TRUE(machine.has_machine_key(store + "EndOfLife\\S-1-5-21-77-1001")) << "only marks go, not their SID";
        EXPECT_EQ(machine.has_machine_key(store + "Deprovisioned\\" + stable), installed);
    }
}

// As a key that cannot be created: the run ends there, before the package's name is logged.
TEST_F(StorePackages, EndsAtAnEndOfLifeMarkThatCannotBeDeleted)
{
    pc.add_appx_package(stable);
    pc.add_appx_package(legacy);
    // This is the second of the package's two end-of-life keys, so by the time it fails both
    // removal commands have run and the first key is gone.
    pc.cannot_delete_machine_key(store + "EndOfLife\\S-1-5-18\\" + stable);

    EXPECT_THROW(remove_store_packages(pc, log), RunError);

    EXPECT_EQ(log.entries(), std::vector<Entry>{});
    // Two queries and the first package's two removals make four.
    EXPECT_EQ(pc.children().size(), 4u) << "the second package is not reached";
}

// The leftover marks are swept after the installed packages are done. A stale mark that cannot be
// deleted therefore still ends the run, but the installed package has been removed and its name
// logged by then.
TEST_F(StorePackages, EndsAtAStaleMarkThatCannotBeDeleted)
{
    const std::string stale = store + "Deleted\\EndOfLife\\S-1-5-18\\Microsoft.MicrosoftEdge_44_neutral";
    pc.add_appx_package(stable);
    pc.add_machine_key(stale);
    pc.cannot_delete_machine_key(stale);

    EXPECT_THROW(remove_store_packages(pc, log), RunError);

    EXPECT_EQ(log.entries(), (std::vector<Entry>{{" " + stable + "\n", ""}}));
}

// We run elevated: a profile the user can edit unelevated must not run with us, nor print
// into the SID that names the end-of-life keys.
TEST_F(StorePackages, StartsPowerShellWithoutTheUsersProfileEveryTime)
{
    pc.add_appx_package(stable);

    remove_store_packages(pc, log);

    // Has to be an ASSERT: with no children at all the loop below would pass without checking
    // anything.
    ASSERT_EQ(pc.children().size(), 4u);
    for (const auto& child : pc.children())
        EXPECT_EQ(child.argv[1], "-NoProfile") << testing::PrintToString(child);
    // The first key created holds the SID the query printed and nothing more.
    EXPECT_EQ(pc.created_machine_keys()[0], store + "EndOfLife\\" + sid + "\\" + stable);
}

// An empty name would mark and then delete the SID's own key (with every other package's mark
// under it), run Remove-AppxPackage without a package and log a blank line.
TEST(StorePackageNames, AreTheTrimmedPiecesBetweenCrLfPairsWithoutEmptyOnes)
{
    const std::string other_mark = store + "EndOfLife\\" + sid + "\\Microsoft.WindowsCalculator_11.2311.0.0_x64__8wekyb3d8bbwe";
    // The names are what must be left of the output after splitting and trimming. For example,
    // "\r\n \r\n\t\r\n\r\n" splits into pieces that are empty or only blanks, so it yields no
    // names, and blanks around a real name are cut off.
    const struct {
        const char* what;
        std::string output;
        Strings names;
    } cases[] = {
        {"one blank line", "\r\n", {}},
        {"blank lines and blanks", "\r\n \r\n\t\r\n\r\n", {}},
        {"names around blank lines", "\r\n" + stable + "\r\n\r\n" + legacy + "\r\n\r\n", {stable, legacy}},
        {"blanks around a name", stable + " \r\n\t" + legacy + "\r\n", {stable, legacy}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        pc.set_sid_query({sid + "\r\n", 0});
        // Sets the query's raw output. No package is added to this PC, so the names can come only
        // from this text.
        pc.set_package_query({c.output, 0});
        pc.add_machine_key(other_mark);

        remove_store_packages(pc, log);

        std::vector<Entry> logged;
        Strings created;
        // Each name adds one log entry and three keys, in the order the stage creates them, so two
        // names give two entries and six keys.
        for (const auto& name : c.names) {
            logged.push_back({" " + name + "\n", ""});
            created.insert(created.end(), {store + "EndOfLife\\" + sid + "\\" + name,
                                           store + "EndOfLife\\S-1-5-18\\" + name, store + "Deprovisioned\\" + name});
        }
        EXPECT_EQ(log.entries(), logged);
        EXPECT_EQ(pc.created_machine_keys(), created);
        // Two queries, then two removals for each name: 2 children when the output is blank, 6 for
        // two names.
        EXPECT_EQ(pc.children().size(), 2 + 2 * c.names.size());
        EXPECT_TRUE(pc.has_machine_key(other_mark));
    }
}

// Through the whole run, so that the header is seen to be the log's last line.
TEST(StorePackageQueries, EndTheRunWhenEitherFailsToStartEndsBadlyOrPrintsNonUtf8)
{
    // Each row spoils one of the two queries. The bad bytes are an \xE9 with no continuation bytes
    // after it, and \xC0\xAF, a two-byte form of a character that fits in one. Strict UTF-8 allows
    // neither.
    const struct {
        const char* what;
        std::function<bool(const ProcessRequest&)> query;
        // The answers that only throw spell out their return type, because a lambda without a
        // return statement would be deduced as void and would not fit this signature.
        std::function<ProcessResult(const ProcessRequest&, SimulatedPc&)> answer;
    } cases[] = {
        {"SID query exits 1", is_sid_query, [](auto&, auto&) { return ProcessResult{1, sid + "\r\n", {}}; }},
        {"SID query cannot start", is_sid_query,
         [](auto&, auto&) -> ProcessResult { throw StartError("powershell cannot be started"); }},
        {"SID query prints Latin-1", is_sid_query, [](auto&, auto&) { return ProcessResult{0, "S-1-5-21-\xE9\r\n", {}}; }},
        {"package query exits 1", is_package_query, [](auto&, auto&) { return ProcessResult{1, stable + "\r\n", {}}; }},
        {"package query cannot start", is_package_query,
         [](auto&, auto&) -> ProcessResult { throw StartError("powershell cannot be started"); }},
        {"package query prints an overlong form", is_package_query,
         [](auto&, auto&) { return ProcessResult{0, stable + "\xC0\xAF\r\n", {}}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedPc pc;
        RecordingLog log;
        pc.add_appx_package(stable);
        // Only the query under test gets the bad answer; other PowerShell calls go on to the
        // simulated tool. In the package rows the SID query therefore still succeeds and the run
        // reaches the second query.
        pc.on_program("powershell.exe", [&](const ProcessRequest& request, SimulatedPc& machine) {
            return c.query(request) ? c.answer(request, machine) : machine.default_tool(request);
        });

        EXPECT_THROW(remove_edge(pc, log, copies_into(pc, R"(C:\Vexmoor)"), [] { return false; }), RunError);

        EXPECT_EQ(log.entries().back(), (Entry{"\nRemoving Appx Packages\n", ""}));
        // Neither query may be acted on in part: a status of 1 ends the run even though the output
        // holds a usable SID or package name.
        EXPECT_EQ(pc.created_machine_keys(), Strings{});
        EXPECT_EQ(pc.appx_packages(), Strings{stable});
    }
}

TEST_F(StorePackages, EndsAtAKeyThatCannotBeCreatedBeforeThatPackagesCommandsAndName)
{
    pc.add_appx_package(stable);
    pc.add_appx_package(legacy);
    // The third and last key of the second package, so its two end-of-life marks already exist
    // when the run ends.
    pc.cannot_create_machine_key(store + "Deprovisioned\\" + legacy);

    EXPECT_THROW(remove_store_packages(pc, log), RunError);

    EXPECT_EQ(pc.created_machine_keys(), (Strings{
                                             store + "EndOfLife\\" + sid + "\\" + stable,
                                             store + "EndOfLife\\S-1-5-18\\" + stable,
                                             store + "Deprovisioned\\" + stable,
                                             store + "EndOfLife\\" + sid + "\\" + legacy,
                                             store + "EndOfLife\\S-1-5-18\\" + legacy,
                                         }));
    // Keys made before the failure are not taken back. The sweep in a later run that gets that far
    // deletes such end-of-life marks.
    EXPECT_TRUE(pc.has_machine_key(store + "EndOfLife\\S-1-5-18\\" + legacy));
    EXPECT_EQ(pc.children().size(), 4u) << "the second package's commands must not run";
    EXPECT_EQ(log.entries(), (std::vector<Entry>{{" " + stable + "\n", ""}}));
}

}  // namespace
}  // namespace vexmoor::test
