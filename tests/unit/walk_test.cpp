#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run_error.h"
#include "platform/walk.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

using Strings = std::vector<std::string>;

// Each visit as one line: "path [subfolders] (files)".
Strings walk(SimulatedPc& pc, const std::string& top, const std::function<void(const WalkedFolder&)>& also = {})
{
    Strings visits;
    walk_tree(pc, top, [&](const WalkedFolder& folder) {
        std::string line = folder.path + " [";
        for (std::size_t i = 0; i < folder.folders.size(); ++i)
            line.append(i ? " " : "").append(folder.folders[i]);
        line += "] (";
        for (std::size_t i = 0; i < folder.files.size(); ++i)
            line.append(i ? " " : "").append(folder.files[i]);
        visits.push_back(line + ")");
        if (also)
            also(folder);
    });
    return visits;
}

class WalkTree : public testing::Test {
protected:
    WalkTree()
    {
        pc.add_folder(R"(C:\T\a\a1)");
        pc.add_file(R"(C:\T\a\a1\one.xml)");
        pc.add_file(R"(C:\T\top.xml)");
        pc.add_file(R"(C:\T\a\two.xml)");
        pc.add_folder(R"(C:\T\b)");
    }
    SimulatedPc pc;
};

TEST_F(WalkTree, VisitsEachFolderBeforeTheTreesBelowItsSubfoldersInListingOrder)
{
    EXPECT_EQ(walk(pc, R"(C:\T)"), (Strings{
                                       R"(C:\T [a b] (top.xml))",
                                       R"(C:\T\a [a1] (two.xml))",
                                       R"(C:\T\a\a1 [] (one.xml))",
                                       R"(C:\T\b [] ())",
                                   }));

    pc.set_listing_order(R"(C:\T)", {"b", "top.xml", "a"});
    EXPECT_EQ(walk(pc, R"(C:\T)"), (Strings{
                                       R"(C:\T [b a] (top.xml))",
                                       R"(C:\T\b [] ())",
                                       R"(C:\T\a [a1] (two.xml))",
                                       R"(C:\T\a\a1 [] (one.xml))",
                                   }));
}

TEST_F(WalkTree, ListsLinksAmongSubfoldersWithoutEnteringThem)
{
    pc.add_file(R"(C:\Elsewhere\MicrosoftEdgeDecoy.xml)");
    pc.add_link(R"(C:\T\b\link)", R"(C:\Elsewhere)");

    EXPECT_EQ(walk(pc, R"(C:\T\b)"), (Strings{R"(C:\T\b [link] ())"}));
}

TEST_F(WalkTree, EntersJunctionsButVisitsNoFolderTwice)
{
    pc.add_file(R"(C:\Other\x.xml)");
    pc.add_junction(R"(C:\T\b\j)", R"(C:\Other)");
    pc.add_junction(R"(C:\T\b\j2)", R"(C:\Other)");
    pc.add_junction(R"(C:\T\a\a1\up)", R"(C:\T)");

    EXPECT_EQ(walk(pc, R"(C:\T)"), (Strings{
                                       R"(C:\T [a b] (top.xml))",
                                       R"(C:\T\a [a1] (two.xml))",
                                       R"(C:\T\a\a1 [up] (one.xml))",
                                       R"(C:\T\b [j j2] ())",
                                       R"(C:\T\b\j [] (x.xml))",
                                   }));
}

TEST_F(WalkTree, SkipsFoldersThatCannotBeRead)
{
    pc.cannot_list(R"(C:\T\a)");
    EXPECT_EQ(walk(pc, R"(C:\T)"), (Strings{R"(C:\T [a b] (top.xml))", R"(C:\T\b [] ())"}));

    pc.cannot_list(R"(C:\T)");
    EXPECT_EQ(walk(pc, R"(C:\T)"), Strings{});
    EXPECT_EQ(walk(pc, R"(C:\Missing)"), Strings{});
}

TEST_F(WalkTree, DoesNotVisitASubfolderTheVisitorRemoved)
{
    const auto visits = walk(pc, R"(C:\T)", [&](const WalkedFolder& folder) {
        if (folder.path == R"(C:\T)")
            pc.remove_tree(R"(C:\T\a)");
    });

    EXPECT_EQ(visits, (Strings{R"(C:\T [a b] (top.xml))", R"(C:\T\b [] ())"}));
}

TEST(ScanFolder, GivesEveryEntryWithItsFullPathInListingOrder)
{
    SimulatedPc pc;
    pc.add_file(R"(C:\S\MicrosoftEdge.exe)");
    pc.add_folder(R"(C:\S\MicrosoftEdgeFolder.exe)");
    pc.add_link(R"(C:\S\linked)", R"(C:\S)");

    const auto scanned = scan_folder(pc, R"(C:\S)");

    ASSERT_EQ(scanned.size(), 3u);
    EXPECT_EQ(scanned[0].name, "MicrosoftEdge.exe");
    EXPECT_EQ(scanned[0].path, R"(C:\S\MicrosoftEdge.exe)");
    EXPECT_EQ(scanned[1].path, R"(C:\S\MicrosoftEdgeFolder.exe)");
    EXPECT_EQ(scanned[2].path, R"(C:\S\linked)");
    EXPECT_EQ(scan_folder(pc, R"(C:\)").front().path, R"(C:\vexmoor-test-world)");
}

TEST(ScanFolder, ThrowsForAFolderThatCannotBeListed)
{
    SimulatedPc pc;
    pc.cannot_list(R"(C:\S)");

    EXPECT_THROW(scan_folder(pc, R"(C:\S)"), RunError);
    EXPECT_THROW(scan_folder(pc, R"(C:\Missing)"), RunError);
}

}  // namespace
}  // namespace vexmoor::test
