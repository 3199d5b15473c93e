// The walk for places users write, and removing their files, over the real file system: links
// are never entered, read-only goes, a file another program holds stays and is said to.
#include <windows.h>

#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/walk.h"
#include "platform/win32/files.h"
#include "platform/win32/held_folders.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_system.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

using ::testing::UnorderedElementsAre;

bool present(const std::string& path)
{
    return GetFileAttributesW(win32::widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Wine shows no junction (a Unix symlink reads as a link of tag 0): the walk goes into none.
// The owner is read through the handle each folder is held by: a folder of an owner the run does
// not trust is listed, never entered, and nothing in it is touched.
TEST(HeldWalk, EntersNoFolderOfAnOwnerTheRunDoesNotTrust)
{
    const std::string owners = links_fixture() + "\\owners";
    const auto system = make_win32_system();
    std::map<std::string, WalkedFolder> visited;
    walk_held_tree(*system, owners, [&](HeldFolder& folder, const WalkedFolder& listing) {
        for (const auto& file : listing.files)
            folder.remove_file(file);
        visited.emplace(listing.path, listing);
    });

    ASSERT_EQ(visited.size(), 2u);
    EXPECT_THAT(visited[owners].folders, UnorderedElementsAre("mine", "theirs"));
    EXPECT_FALSE(present(owners + "\\mine\\MicrosoftEdgeMine"));
    EXPECT_TRUE(present(owners + "\\theirs\\MicrosoftEdgeTheirs"));
    EXPECT_TRUE(present(owners + "\\theirs\\sub\\deep.txt"));
}

TEST(HeldWalk, ListsLinksAmongSubfoldersButNeverEntersThem)
{
    const std::string walk = links_fixture() + "\\walk";
    const auto system = make_win32_system();
    std::map<std::string, WalkedFolder> visited;
    walk_held_tree(*system, walk, [&](HeldFolder&, const WalkedFolder& folder) { visited.emplace(folder.path, folder); });

    ASSERT_EQ(visited.size(), 2u);
    EXPECT_THAT(visited[walk].folders, UnorderedElementsAre("plain", "to-target"));
    EXPECT_THAT(visited[walk + "\\plain"].folders, UnorderedElementsAre("up"));
    EXPECT_THAT(visited[walk + "\\plain"].files, UnorderedElementsAre("deep.txt"));
}

TEST(HeldWalk, HoldsNothingForAFileOrAMissingTop)
{
    const Scratch scratch;
    const std::string file = scratch.file("file.txt");
    EXPECT_EQ(win32::hold_folder(file), nullptr);
    EXPECT_EQ(win32::hold_folder(scratch.path() + "\\missing"), nullptr);
}

// What each entry of a held folder comes to when the run removes it by its listed name.
TEST(HeldFolderRemoval, ClearsReadOnlyLeavesAHeldFileAndPassesByWhatIsNoPlainFile)
{
    const Scratch scratch;
    const std::string folder = scratch.folder("tasks");
    set_read_only(scratch.file("tasks\\MicrosoftEdgeReadOnly"));
    const std::string held_path = scratch.file("tasks\\MicrosoftEdgeHeld");
    scratch.file("tasks\\MicrosoftEdgePlain");
    scratch.folder("tasks\\MicrosoftEdgeFolder");
    const HeldOpen holder(held_path);
    ASSERT_TRUE(holder.held());

    const auto held = win32::hold_folder(folder);
    ASSERT_NE(held, nullptr);
    held->entries();
    const struct {
        const char* name;
        Removal removal;
        bool present_after;
    } cases[] = {
        {"MicrosoftEdgeReadOnly", Removal::removed, false},
        {"MicrosoftEdgePlain", Removal::removed, false},
        {"MicrosoftEdgeHeld", Removal::not_removed, true},
        {"MicrosoftEdgeFolder", Removal::passed_by, true},
        {"MicrosoftEdgeMissing", Removal::passed_by, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(held->remove_file(c.name), c.removal);
        EXPECT_EQ(present(folder + "\\" + c.name), c.present_after);
    }
}

// A Desktop shortcut a user marked read-only goes; one they hold open stays, and says so.
TEST(RemovingUsersFiles, ClearsReadOnlyAndLeavesAFileAnotherProgramHolds)
{
    const Scratch scratch;
    const std::string read_only = scratch.file("Users\\alice\\Desktop\\edge.lnk");
    set_read_only(read_only);
    const std::string in_use = scratch.file("Users\\bob\\Desktop\\edge.lnk");
    const HeldOpen holder(in_use);
    ASSERT_TRUE(holder.held());

    EXPECT_EQ(win32::remove_users_file(read_only), Removal::removed);
    EXPECT_FALSE(present(read_only));
    EXPECT_EQ(win32::remove_users_file(in_use), Removal::not_removed);
    EXPECT_TRUE(present(in_use));
    EXPECT_EQ(win32::remove_users_file(links_fixture() + "\\profiles\\linked\\Desktop\\edge.lnk"), Removal::passed_by);
    EXPECT_TRUE(present(links_fixture() + "\\desk\\edge.lnk"));
    EXPECT_EQ(win32::remove_users_file(scratch.path() + "\\Users\\carol\\Desktop\\edge.lnk"), Removal::passed_by);
}

}  // namespace
}  // namespace vexmoor::test
