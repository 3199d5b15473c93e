// The run as SYSTEM, as deployment tools start it: no user of its own, so the users it acts
// for are those logged on, whose hives are loaded; a signed-off user's hive is never opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

using Strings = std::vector<std::string>;

// The same path serves for the account's own key and, below a SID, for each user's key under
// HKEY_USERS.
const std::string run_key = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
const std::string store = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Appx\AppxAllUserStore\)";
const std::string package = "Microsoft.MicrosoftEdge.Stable_120.0.2210.91_neutral__8wekyb3d8bbwe";
// The two users have SIDs of different kinds, S-1-5-21 here and S-1-12-1 for the next. A test for
// the first prefix alone would miss the second user.
const std::string alice = "S-1-5-21-1004336348-1177238915-682003330-1001";
// Signed in with Microsoft Entra ID, as on PCs that Intune manages.
const std::string bob = "S-1-12-1-3523213394-1094711375-2766290619-3470862447";
const std::string carol = "S-1-5-21-1004336348-1177238915-682003330-1003";  // signed off

// A PC with two users logged on and one signed off, seen by a process running as SYSTEM. Each hive
// holds a Run value of its own name, so the log tells which hives were worked on.
class AsSystem : public testing::Test {
protected:
    AsSystem()
    {
        // The well-known SID of the SYSTEM account. It is what makes the stages turn to the
        // logged-on users.
        pc.set_account_sid("S-1-5-18");
        pc.set_environment("USERNAME", "WORKSTATION7$");  // the machine account: no user's SID
        // The loaded hives, Carol's not among them. Besides the two users there are the default
        // profile, the service accounts and the _Classes hives, none of which may be taken for a
        // user.
        for (const auto& hive : {std::string(".DEFAULT"), std::string("S-1-5-18"), std::string("S-1-5-19"),
                                 std::string("S-1-5-20"), alice, alice + "_Classes", bob, bob + "_Classes"})
            pc.add_hive(hive);
        pc.add_user_key(run_key, {"MicrosoftEdgeAutoLaunch_System"});
        pc.add_hive_key(alice, run_key, {"MicrosoftEdgeAutoLaunch_A1", "OneDrive", "MicrosoftEdgeAutoLaunch_A2"});
        pc.add_hive_key(bob, run_key, {"MicrosoftEdgeAutoLaunch_B"});
        // Carol's key has a value to lose although her hive is not loaded, so a stage that reached
        // for it would be noticed.
        pc.add_hive_key(carol, run_key, {"MicrosoftEdgeAutoLaunch_C"});
        pc.add_hive_key(alice + "_Classes", run_key, {"MicrosoftEdgeAutoLaunch_Classes"});
        pc.add_appx_package(package);
    }

    // Picks the opened HKEY_USERS keys out of the journal in their order. It keeps those of any
    // SID, so opening Carol's hive, a service account's or a _Classes hive would show up in the
    // comparison.
    Strings opened_hives()
    {
        Strings opened;
        std::copy_if(pc.journal().begin(), pc.journal().end(), std::back_inserter(opened),
                     [](const std::string& entry) { return entry.starts_with("open HKEY_USERS"); });
        return opened;
    }

    SimulatedPc pc;
    RecordingLog log;
};

TEST_F(AsSystem, MarksPackagesForTheSystemAccountAndEachLoggedOnUserWithoutAskingForASid)
{
    remove_store_packages(pc, log);

    // The users' marks come first, in the order of their hives, then the one for SYSTEM, then the
    // single deprovisioned mark that serves for the whole PC.
    EXPECT_EQ(pc.created_machine_keys(), (Strings{
                                             store + "EndOfLife\\" + alice + "\\" + package,
                                             store + "EndOfLife\\" + bob + "\\" + package,
                                             store + "EndOfLife\\S-1-5-18\\" + package,
                                             store + "Deprovisioned\\" + package,
                                         }));
    for (const auto& user : {alice, bob, std::string("S-1-5-18")})
        EXPECT_FALSE(pc.has_machine_key(store + "EndOfLife\\" + user + "\\" + package)) << "once removed: " << user;
    EXPECT_TRUE(pc.has_machine_key(store + "Deprovisioned\\" + package));
    // An ASSERT, since the next line reads the first child.
    ASSERT_EQ(pc.children().size(), 3u) << "the package query and the two removals, no SID query";
    // "Get-AppxPackage" is 15 characters long, so this compares just the command's name.
    EXPECT_EQ(pc.children()[0].argv[3].substr(0, 15), "Get-AppxPackage");
    EXPECT_EQ(log.entries(), std::vector<Entry>{detail(package)});
}

TEST_F(AsSystem, MarksForTheSystemAccountAloneWhenNobodyIsLoggedOn)
{
    // A PC of its own, because the fixture's already has Alice and Bob logged on.
    SimulatedPc machine;
    RecordingLog written;
    machine.set_account_sid("S-1-5-18");
    machine.add_hive(".DEFAULT");
    machine.add_hive("S-1-5-18");
    machine.add_appx_package(package);

    remove_store_packages(machine, written);

    EXPECT_EQ(machine.created_machine_keys(),
              (Strings{store + "EndOfLife\\S-1-5-18\\" + package, store + "Deprovisioned\\" + package}));
}

TEST_F(AsSystem, RemovesEdgeRunValuesOfItsOwnAndEachLoggedOnUsersKeyNeverOpeningAnotherHive)
{
    remove_autostart_tasks_services(pc, log, decide_what_stays(pc));

    EXPECT_EQ(log.entries(), (std::vector<Entry>{
                                 detail("Key: MicrosoftEdgeAutoLaunch_System"),
                                 detail("Key: MicrosoftEdgeAutoLaunch_A1"),
                                 detail("Key: MicrosoftEdgeAutoLaunch_A2"),
                                 detail("Key: MicrosoftEdgeAutoLaunch_B"),
                             }));
    EXPECT_EQ(pc.hive_values(alice, run_key), Strings{"OneDrive"});
    EXPECT_EQ(pc.hive_values(bob, run_key), Strings{});
    EXPECT_EQ(pc.hive_values(carol, run_key), Strings{"MicrosoftEdgeAutoLaunch_C"});
    EXPECT_EQ(opened_hives(), (Strings{"open HKEY_USERS\\" + alice + "\\" + run_key,
                                       "open HKEY_USERS\\" + bob + "\\" + run_key}));
}

// A user's process is not SYSTEM: the other users' hives are none of its business.
TEST(AsAUser, RemovesItsOwnRunValuesOnly)
{
    SimulatedPc pc;
    RecordingLog log;
    pc.add_hive(R"(S-1-5-21-1004336348-1177238915-682003330-1001)");
    pc.add_hive_key(alice, run_key, {"MicrosoftEdgeAutoLaunch_A1"});
    pc.add_user_key(run_key, {"MicrosoftEdgeAutoLaunch_Mine"});

    remove_autostart_tasks_services(pc, log, decide_what_stays(pc));

    EXPECT_EQ(log.entries(), std::vector<Entry>{detail("Key: MicrosoftEdgeAutoLaunch_Mine")});
    EXPECT_EQ(pc.hive_values(alice, run_key), Strings{"MicrosoftEdgeAutoLaunch_A1"});
}

}  // namespace
}  // namespace vexmoor::test
