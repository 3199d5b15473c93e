#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/run_error.h"
#include "platform/walk.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

using Strings = std::vector<std::string>;

// Each visit as one line: "path [subfolders] (files)".
std::string visit_line(const WalkedFolder& folder)
{
    // Gives "C:\T [a b] (top.xml)" for the fixture's top; a folder with nothing in it still shows
    // both pairs, as "C:\T\b [] ()".
    std::string line = folder.path + " [";
    for (std::size_t i = 0; i < folder.folders.size(); ++i)
        line.append(i ? " " : "").append(folder.folders[i]);
    line += "] (";
    for (std::size_t i = 0; i < folder.files.size(); ++i)
        line.append(i ? " " : "").append(folder.files[i]);
    return line + ")";
}

// The plain walk, and the held one for trees users write into, go the same way through folders
// that Administrators own (as the simulated PC's are unless said otherwise).
enum class Walk { plain, held };

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Walk;
// without it a failure would print the parameter as raw bytes or a number.
void PrintTo(Walk walk, std::ostream* os)
{
    *os << (walk == Walk::plain ? "walk_tree" : "walk_held_tree");
}

class WalkTree : public testing::TestWithParam<Walk> {
protected:
    WalkTree()
    {
        pc.add_folder(R"(C:\T\a\a1)");
        pc.add_file(R"(C:\T\a\a1\one.xml)");
        pc.add_file(R"(C:\T\top.xml)");
        pc.add_file(R"(C:\T\a\two.xml)");
        pc.add_folder(R"(C:\T\b)");
    }

    Strings walk(const std::string& top, const std::function<void(const WalkedFolder&)>& also = {})
    {
        Strings visits;
        const auto visit = [&](const WalkedFolder& folder) {
            // Recorded before the extra callback runs, so the line shows the folder as it was
            // listed even if the callback then changes the tree.
            visits.push_back(visit_line(folder));
            if (also)
                also(folder);
        };
        if (GetParam() == Walk::plain)
            walk_tree(pc, top, visit);
        else
            walk_held_tree(pc, top, [&](HeldFolder&, const WalkedFolder& folder) { visit(folder); });
        return visits;
    }

    SimulatedPc pc;
};

INSTANTIATE_TEST_SUITE_P(PlainAndHeld, WalkTree, testing::Values(Walk::plain, Walk::held),
                         [](const testing::TestParamInfo<Walk>& info) {
                             return info.param == Walk::plain ? "plain" : "held";
                         });

TEST_P(WalkTree, VisitsEachFolderBeforeTheTreesBelowItsSubfoldersInListingOrder)
{
    EXPECT_EQ(walk(R"(C:\T)"), (Strings{
                                    R"(C:\T [a b] (top.xml))",
                                    R"(C:\T\a [a1] (two.xml))",
                                    R"(C:\T\a\a1 [] (one.xml))",
                                    R"(C:\T\b [] ())",
                                }));

    // The file stands between the two folders here: it still lands among the files, while b now
    // comes before a in both the listing and the visits.
    pc.set_listing_order(R"(C:\T)", {"b", "top.xml", "a"});
    EXPECT_EQ(walk(R"(C:\T)"), (Strings{
                                    R"(C:\T [b a] (top.xml))",
                                    R"(C:\T\b [] ())",
                                    R"(C:\T\a [a1] (two.xml))",
                                    R"(C:\T\a\a1 [] (one.xml))",
                                }));
}

TEST_P(WalkTree, ListsLinksAmongSubfoldersWithoutEnteringThem)
{
    // Gives the link's target something to show, so entering it would add a visit.
    pc.add_file(R"(C:\Elsewhere\MicrosoftEdgeDecoy.xml)");
    pc.add_link(R"(C:\T\b\link)", R"(C:\Elsewhere)");

    EXPECT_EQ(walk(R"(C:\T\b)"), (Strings{R"(C:\T\b [link] ())"}));
}

// The held walk is for the task folder, where Windows makes no junction: it lists them, enters none.
TEST_P(WalkTree, EntersJunctionsOnlyWhenPlainAndVisitsNoFolderTwice)
{
    pc.add_file(R"(C:\Other\x.xml)");
    pc.add_junction(R"(C:\T\b\j)", R"(C:\Other)");
    pc.add_junction(R"(C:\T\b\j2)", R"(C:\Other)");
    // Points back at the top, so a walk that did not remember where it had been would go round in
    // circles.
    pc.add_junction(R"(C:\T\a\a1\up)", R"(C:\T)");

    Strings expected = {
        R"(C:\T [a b] (top.xml))",
        R"(C:\T\a [a1] (two.xml))",
        R"(C:\T\a\a1 [up] (one.xml))",
        R"(C:\T\b [j j2] ())",
    };
    // Only j is added: j2 leads to the same folder and up leads to C:\T, both visited by then. It
    // goes last because b is the last folder of the plain tree.
    if (GetParam() == Walk::plain)
        expected.push_back(R"(C:\T\b\j [] (x.xml))");
    EXPECT_EQ(walk(R"(C:\T)"), expected);
}

TEST_P(WalkTree, SkipsFoldersThatCannotBeRead)
{
    // The parent still names a among its subfolders, but a gets no visit, and a1 below it is not
    // reached either.
    pc.cannot_list(R"(C:\T\a)");
    EXPECT_EQ(walk(R"(C:\T)"), (Strings{R"(C:\T [a b] (top.xml))", R"(C:\T\b [] ())"}));

    pc.cannot_list(R"(C:\T)");
    EXPECT_EQ(walk(R"(C:\T)"), Strings{});
    EXPECT_EQ(walk(R"(C:\Missing)"), Strings{});
}

TEST_P(WalkTree, DoesNotVisitASubfolderTheVisitorRemoved)
{
    // The visitor is called between listing C:\T and going down into it, so a is already listed
    // when it disappears; the walk must pass over it without an error and go on to b.
    const auto visits = walk(R"(C:\T)", [&](const WalkedFolder& folder) {
        if (folder.path == R"(C:\T)")
            pc.remove_tree(R"(C:\T\a)");
    });

    EXPECT_EQ(visits, (Strings{R"(C:\T [a b] (top.xml))", R"(C:\T\b [] ())"}));
}

// For trees users own: entered whoever owns a folder, within its bounds, and a folder seen in
// one tree of a walk is not visited again from another.
TEST(WalkHeldWithin, StaysWithinItsBoundsAndVisitsNoFolderAnotherTreeVisited)
{
    SimulatedPc pc;
    pc.add_file(R"(C:\T\a\a1\a2\deep.lnk)");
    pc.add_file(R"(C:\T\top.lnk)");
    pc.add_file(R"(C:\T\b\b.lnk)");
    pc.set_owner(R"(C:\T\a)", "S-1-5-21-1004336348-1177238915-682003330-1002");
    const auto walk = [&](const std::string& top, WalkBounds bounds, std::set<FolderId>& seen) {
        Strings visits;
        walk_held_within(hold_from_root(pc, top), top, bounds, seen,
                         [&](HeldFolder&, const WalkedFolder& folder) { visits.push_back(visit_line(folder)); });
        return visits;
    };
    const struct {
        const char* what;
        WalkBounds bounds;
        Strings visits;
    } cases[] = {
        {"the whole tree, a user's folder in it",
         {16, 100},
         {R"(C:\T [a b] (top.lnk))", R"(C:\T\a [a1] ())", R"(C:\T\a\a1 [a2] ())", R"(C:\T\a\a1\a2 [] (deep.lnk))",
          R"(C:\T\b [] (b.lnk))"}},
        {"one level", {1, 100}, {R"(C:\T [a b] (top.lnk))", R"(C:\T\a [a1] ())", R"(C:\T\b [] (b.lnk))"}},
        {"the top alone", {0, 100}, {R"(C:\T [a b] (top.lnk))"}},
        // The top's three entries, a's one and a1's one: a2 would be the sixth.
        {"five entries", {16, 5}, {R"(C:\T [a b] (top.lnk))", R"(C:\T\a [a1] ())", R"(C:\T\a\a1 [a2] ())"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<FolderId> seen;
        EXPECT_EQ(walk(R"(C:\T)", c.bounds, seen), c.visits);
    }
    std::set<FolderId> seen;
    EXPECT_EQ(walk(R"(C:\T\b)", {16, 100}, seen), Strings{R"(C:\T\b [] (b.lnk))"});
    EXPECT_EQ(walk(R"(C:\T)", {16, 100}, seen).size(), 4u);
    EXPECT_EQ(walk(R"(C:\T)", {16, 100}, seen), Strings{});
}

// Each part from the drive's root down as itself: a link on the way leads nowhere.
TEST(WalkHeldWithin, HoldsAPathFromTheRootThroughPlainFoldersOnly)
{
    SimulatedPc pc;
    pc.add_folder(R"(C:\Elsewhere\Programs)");
    pc.add_folder(R"(C:\P\Start\Programs)");
    pc.add_junction(R"(C:\P\Linked)", R"(C:\Elsewhere)");
    pc.add_folder(R"(C:\Locked\Inside\Deeper)");
    pc.cannot_list(R"(C:\Locked\Inside)");

    EXPECT_TRUE(hold_from_root(pc, R"(C:\P\Start\Programs)"));
    EXPECT_TRUE(hold_from_root(pc, R"(C:\p\START\programs)"));
    EXPECT_FALSE(hold_from_root(pc, R"(C:\P\Linked\Programs)"));
    EXPECT_FALSE(hold_from_root(pc, R"(C:\P\Missing\Programs)"));
    EXPECT_TRUE(hold_from_root(pc, R"(C:\Locked\Inside)"));
    EXPECT_FALSE(hold_from_root(pc, R"(C:\Locked\Inside\Deeper)"));
    EXPECT_FALSE(hold_from_root(pc, "P"));
}

TEST(ScanFolder, GivesEveryEntryWithItsFullPathInListingOrder)
{
    SimulatedPc pc;
    pc.add_file(R"(C:\S\MicrosoftEdge.exe)");
    pc.add_folder(R"(C:\S\MicrosoftEdgeFolder.exe)");
    // The link leads back to the scanned folder itself, yet counts as one entry. Added last, it is
    // listed first, since the simulated PC orders names without regard to case.
    pc.add_link(R"(C:\S\linked)", R"(C:\S)");

    const auto scanned = scan_folder(pc, R"(C:\S)");

    ASSERT_EQ(scanned.size(), 3u);
    EXPECT_EQ(scanned[0].name, "linked");
    EXPECT_EQ(scanned[0].path, R"(C:\S\linked)");
    EXPECT_EQ(scanned[1].path, R"(C:\S\MicrosoftEdge.exe)");
    EXPECT_EQ(scanned[2].path, R"(C:\S\MicrosoftEdgeFolder.exe)");
    // The root already ends in a backslash, so joining must not add a second one.
    EXPECT_EQ(scan_folder(pc, R"(C:\)").front().path, R"(C:\S)");
}

TEST(ScanFolder, ThrowsForAFolderThatCannotBeListed)
{
    SimulatedPc pc;
    pc.cannot_list(R"(C:\S)");

    // Unlike the walks, which skip such a folder and carry on, the scan reports it to its caller.
    EXPECT_THROW(scan_folder(pc, R"(C:\S)"), RunError);
    EXPECT_THROW(scan_folder(pc, R"(C:\Missing)"), RunError);
}

}  // namespace
}  // namespace vexmoor::test
