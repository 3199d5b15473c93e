// walk_tree over the real file system with links that must not be entered.
#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/walk.h"
#include "platform/win32/win32_system.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

using ::testing::UnorderedElementsAre;

TEST(Walk, ListsLinksAmongSubfoldersButNeverEntersThem)
{
    const std::string walk = links_fixture() + "\\walk";
    const auto system = make_win32_system();
    std::map<std::string, WalkedFolder> visited;
    walk_tree(*system, walk, [&](const WalkedFolder& folder) { visited.emplace(folder.path, folder); });

    ASSERT_EQ(visited.size(), 2u);
    ASSERT_TRUE(visited.contains(walk));
    ASSERT_TRUE(visited.contains(walk + "\\plain"));
    EXPECT_THAT(visited[walk].folders, UnorderedElementsAre("plain", "to-target"));
    EXPECT_TRUE(visited[walk].files.empty());
    // "up" leads back to walk: entering it would be a loop.
    EXPECT_THAT(visited[walk + "\\plain"].folders, UnorderedElementsAre("up"));
    EXPECT_THAT(visited[walk + "\\plain"].files, UnorderedElementsAre("deep.txt"));
}

}  // namespace
}  // namespace vexmoor::test
