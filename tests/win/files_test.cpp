// Files and folders through the Windows layer, links included (Unix symlinks made by run-under-wine).
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "platform/win32/files.h"
#include "platform/win32/unicode.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

const std::string non_ascii = "\xC3\x9C" "bung \xC3\xB1 \xE6\x97\xA5";  // "Übung ñ 日"

bool present(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::map<std::string, EntryKind> listing(const std::string& folder)
{
    std::map<std::string, EntryKind> kinds;
    for (const auto& entry : win32::list_folder(folder))
        kinds[entry.name] = entry.kind;
    return kinds;
}

template <typename Call>
void expect_run_error_naming(const std::string& path, Call call)
{
    try {
        call();
        ADD_FAILURE() << "no error for " << path;
    } catch (const RunError& error) {
        EXPECT_THAT(error.what(), HasSubstr(path));
        EXPECT_THAT(error.what(), HasSubstr("(error "));
    }
}

TEST(FileExistence, ExistsAndIsFileTellEntriesApart)
{
    const Scratch scratch;
    const std::string links = links_fixture();
    struct Case {
        std::string path;
        bool exists;
        bool is_file;
    };
    const Case cases[] = {
        {scratch.file("a.txt"), true, true},
        {scratch.file(non_ascii + ".txt"), true, true},
        {scratch.folder("sub"), true, false},
        {scratch.path() + "\\missing", false, false},
        {scratch.path() + "\\a.txt\\below", false, false},
        {links + "\\walk\\to-target", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(win32::exists(c.path), c.exists);
        EXPECT_EQ(win32::is_file(c.path), c.is_file);
    }
}

TEST(FileListing, NamesEveryEntryWithItsKind)
{
    const Scratch scratch;
    scratch.file("a.txt");
    scratch.file(non_ascii + ".txt");
    scratch.folder("sub");
    EXPECT_EQ(listing(scratch.path()), (std::map<std::string, EntryKind>{
                                           {"a.txt", EntryKind::file},
                                           {non_ascii + ".txt", EntryKind::file},
                                           {"sub", EntryKind::folder},
                                       }));
}

// Under Wine a Unix symlink shows as a reparse point with tag 0: a link, never a junction.
TEST(FileListing, SymlinkToAFolderIsALink)
{
    EXPECT_EQ(listing(links_fixture() + "\\walk"), (std::map<std::string, EntryKind>{
                                                       {"plain", EntryKind::folder},
                                                       {"to-target", EntryKind::link},
                                                   }));
}

TEST(FileListing, EmptyFolderHasNoEntries)
{
    const Scratch scratch;
    EXPECT_TRUE(win32::list_folder(scratch.folder("empty")).empty());
}

TEST(FileListing, FolderThatCannotBeReadIsAnError)
{
    const Scratch scratch;
    for (const auto& path : {scratch.path() + "\\missing", scratch.file("a.txt")}) {
        SCOPED_TRACE(path);
        expect_run_error_naming(path, [&] { win32::list_folder(path); });
    }
}

TEST(FolderIdentity, LinkAndItsTargetAreOneFolder)
{
    const std::string links = links_fixture();
    const auto target = win32::folder_id(links + "\\target");
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(win32::folder_id(links + "\\walk\\to-target"), target);
    EXPECT_NE(win32::folder_id(links + "\\walk"), target);
    EXPECT_EQ(win32::folder_id(links + "\\missing"), std::nullopt);
}

TEST(FileRemoval, RemovesAFile)
{
    const Scratch scratch;
    const std::string path = scratch.file(non_ascii + ".txt");
    win32::remove_file(path);
    EXPECT_FALSE(present(path));
}

TEST(FileRemoval, FailureNamesThePathAndWindowsReason)
{
    const Scratch scratch;
    const std::string folder = scratch.folder("a folder");
    for (const auto& path : {scratch.path() + "\\missing.txt", folder}) {
        SCOPED_TRACE(path);
        expect_run_error_naming(path, [&] { win32::remove_file(path); });
    }
    EXPECT_TRUE(present(folder));
}

TEST(TreeRemoval, RemovesNestedFoldersAndReadOnlyEntries)
{
    const Scratch scratch;
    const std::string top = scratch.folder("top");
    set_read_only(scratch.file("top\\read-only.txt"));
    scratch.file("top\\a\\b\\c\\deep.txt");
    set_read_only(scratch.file("top\\a\\b\\" + non_ascii));
    set_read_only(scratch.folder("top\\read-only folder"));
    const std::string beside = scratch.file("beside.txt");

    win32::remove_tree(top);

    EXPECT_FALSE(present(top));
    EXPECT_TRUE(present(beside));
}

// As rd /s /q: one entry that cannot go does not keep the others.
TEST(TreeRemoval, RemovesWhatItCanAroundAnEntryInUseThenNamesIt)
{
    const Scratch scratch;
    const std::string top = scratch.folder("top");
    const std::string in_use = scratch.file("top\\b\\in use.txt");
    const std::string before = scratch.file("top\\a\\before.txt");
    const std::string after = scratch.file("top\\c\\after.txt");
    const HANDLE held = CreateFileW(win32::widen(in_use).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    expect_run_error_naming(in_use, [&] { win32::remove_tree(top); });
    CloseHandle(held);

    EXPECT_TRUE(present(in_use));
    EXPECT_FALSE(present(before));
    EXPECT_FALSE(present(after));
}

TEST(TreeRemoval, MissingFolderIsAnError)
{
    const Scratch scratch;
    const std::string path = scratch.path() + "\\missing";
    expect_run_error_naming(path, [&] { win32::remove_tree(path); });
}

// Windows removes the link itself. Wine 8 can only remove what a Unix symlink points at, so
// there removing the link fails (its target is not empty) and the tree stays: either way the
// target keeps everything in it.
TEST(TreeRemoval, NeverReachesThroughALinkInside)
{
    const std::string links = links_fixture();
    try {
        win32::remove_tree(links + "\\tree");
        EXPECT_FALSE(present(links + "\\tree"));
    } catch (const RunError& error) {
        EXPECT_THAT(error.what(), HasSubstr(links + "\\tree\\link"));
    }
    EXPECT_TRUE(present(links + "\\target\\inside.txt"));
}

}  // namespace
}  // namespace vexmoor::test
