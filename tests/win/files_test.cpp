// Files and folders through the Windows layer, links included (Unix symlinks made by run-under-wine).
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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

// Attributes of exactly the named entry: through \\?\, so no trailing dot or space is trimmed.
DWORD attributes_exactly(const std::string& path)
{
    return GetFileAttributesW((L"\\\\?\\" + win32::widen(path)).c_str());
}

bool present_exactly(const std::string& path)
{
    return attributes_exactly(path) != INVALID_FILE_ATTRIBUTES;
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

// What stands at the path already is never opened, let alone emptied.
TEST(Creating, MakesNewEntriesOnlyAndRemovesOnlyEmptyFolders)
{
    const Scratch scratch;
    const std::string folder = scratch.path() + "\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe";
    const std::string file = folder + "\\MicrosoftEdge.exe";

    win32::create_folder(folder);
    win32::create_empty_file(file);
    EXPECT_TRUE(win32::is_file(file));
    expect_run_error_naming(folder, [&] { win32::create_folder(folder); });
    expect_run_error_naming(folder, [&] { win32::remove_empty_folder(folder); });

    const std::string kept = scratch.file("kept.exe", "the real one");
    expect_run_error_naming(kept, [&] { win32::create_empty_file(kept); });
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(kept.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 12u);
    expect_run_error_naming(scratch.path() + "\\none\\x.exe",
                            [&] { win32::create_empty_file(scratch.path() + "\\none\\x.exe"); });

    win32::remove_file(file);
    win32::remove_empty_folder(folder);
    EXPECT_FALSE(present(folder));
}

// Only a plain file reached through plain folders goes; a link on the way is passed by, and
// what it leads to stays. (A link to a file in the file's place is the host's to show: Wine
// shows a Unix symlink to a file as the file itself, and deletes what it leads to.)
TEST(RemovingPlainFiles, GoesOnlyThroughPlainFoldersToAPlainFile)
{
    const std::string links = links_fixture();
    const std::string canary = links + "\\desk\\edge.lnk";
    const struct {
        const char* what;
        std::string path;
        bool removed;
    } cases[] = {
        {"a Desktop that is a link", links + "\\profiles\\linked\\Desktop\\edge.lnk", false},
        {"a folder on the way that is a link", links + "\\walk\\to-target\\inside.txt", false},
        {"a folder in the file's place", links + "\\profiles\\plain\\Desktop", false},
        {"nothing there", links + "\\profiles\\plain\\Desktop\\Microsoft Edge.lnk", false},
        {"a folder on the way that is missing", links + "\\profiles\\gone\\Desktop\\edge.lnk", false},
        {"a plain shortcut, named in another letter case", links + "\\profiles\\plain\\Desktop\\EDGE.LNK", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Looking first finds exactly what removing then takes, and changes nothing.
        EXPECT_EQ(win32::is_plain_file(c.path), c.removed);
        EXPECT_EQ(win32::remove_plain_file(c.path), c.removed);
        EXPECT_EQ(present(c.path), !c.removed && c.what != std::string("nothing there") &&
                                       c.what != std::string("a folder on the way that is missing"));
    }
    EXPECT_TRUE(present(canary));
    EXPECT_TRUE(present(links + "\\target\\inside.txt"));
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

// Windows trims a trailing dot or space from a name in a path, so "x.\\own.txt" would lead
// through the link "x" beside it. Each name must reach its own entry and nothing else.
TEST(FileListing, TrailingDotsAndSpacesNameTheirOwnEntries)
{
    const std::string dots = links_fixture() + "\\dots";
    EXPECT_EQ(listing(dots), (std::map<std::string, EntryKind>{
                                 {"x.", EntryKind::folder},
                                 {"x", EntryKind::link},
                                 {"y ", EntryKind::folder},
                                 {"y", EntryKind::link},
                                 {"z.", EntryKind::file},
                             }));
    for (const auto& folder : {dots + "\\x.", dots + "\\y "}) {
        SCOPED_TRACE("[" + folder + "]");
        EXPECT_EQ(listing(folder), (std::map<std::string, EntryKind>{{"own.txt", EntryKind::file}}));
    }
    struct Case {
        std::string path;
        bool exists;
        bool is_file;
    };
    const Case cases[] = {
        {dots + "\\z.", true, true},
        {dots + "\\z", false, false},
        {dots + "\\x.\\own.txt", true, true},
        {dots + "\\x.\\inside.txt", false, false},
        {dots + "\\y \\inside.txt", false, false},
        {dots + "\\x\\inside.txt", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.path + "]");
        EXPECT_EQ(win32::exists(c.path), c.exists);
        EXPECT_EQ(win32::is_file(c.path), c.is_file);
    }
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

// For Edge's leftovers: every entry that stays is told (a folder only for a reason of its own),
// the rest goes, and the space counts only files whose last name went.
TEST(CountedTreeRemoval, TellsEachFileInUseAndCountsWhatWentWithItsLastName)
{
    const Scratch scratch;
    const std::string top = scratch.folder("top");
    const std::string in_use = scratch.file("top\\b\\in use.txt", "12345");
    scratch.file("top\\a\\gone.txt", std::string(1000, 'x'));
    set_read_only(scratch.file("top\\c\\read-only.txt", std::string(24, 'y')));
    const std::string linked = scratch.file("top\\c\\linked.dll", std::string(500, 'z'));
    const std::string other_name = scratch.path() + "\\elsewhere.dll";
    ASSERT_TRUE(CreateHardLinkW(win32::widen(other_name).c_str(), win32::widen(linked).c_str(), nullptr));
    const HANDLE held = CreateFileW(win32::widen(in_use).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const auto removal = win32::remove_tree_counted(top);
    CloseHandle(held);

    EXPECT_EQ(removal.not_removed, std::vector<std::string>{in_use});
    EXPECT_EQ(removal.bytes_freed, 1024u);
    EXPECT_TRUE(present(in_use));
    EXPECT_FALSE(present(top + "\\a"));
    EXPECT_FALSE(present(top + "\\c"));
    EXPECT_TRUE(present(other_name));
}

TEST(CountedTreeRemoval, AMissingFolderGivesNothing)
{
    const Scratch scratch;
    const auto missing = win32::remove_tree_counted(scratch.path() + "\\missing");
    EXPECT_TRUE(missing.not_removed.empty());
    EXPECT_EQ(missing.bytes_freed, 0u);
}

// A file counts once across all the trees, by its ID, and only when every one of its names lies
// in them: removing the trees would leave one with a name elsewhere.
TEST(FreeableSize, CountsEachFileOnceAcrossTheFoldersAndOnlyOneAllOfWhoseNamesLieThere)
{
    const Scratch scratch;
    const std::string one = scratch.folder("one");
    const std::string two = scratch.folder("two");
    scratch.file("one\\a.txt", std::string(300, 'a'));
    const std::string shared = scratch.file("one\\b\\shared.dll", std::string(200, 'b'));
    ASSERT_TRUE(CreateHardLinkW(win32::widen(one + "\\b\\again.dll").c_str(), win32::widen(shared).c_str(), nullptr));
    ASSERT_TRUE(CreateHardLinkW(win32::widen(two + "\\shared.dll").c_str(), win32::widen(shared).c_str(), nullptr));
    const std::string kept = scratch.file("two\\kept.pak", std::string(70, 'k'));
    ASSERT_TRUE(CreateHardLinkW(win32::widen(scratch.path() + "\\elsewhere.pak").c_str(), win32::widen(kept).c_str(), nullptr));

    EXPECT_EQ(win32::freeable_size({one, two}), 500u);
    EXPECT_EQ(win32::freeable_size({one}), 300u);
    EXPECT_EQ(win32::freeable_size({one, two, scratch.path() + "\\missing"}), 500u);
    EXPECT_EQ(win32::freeable_size({scratch.path() + "\\missing"}), 0u);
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

// What the tree removal was asked to remove, and nothing that a trimmed name would reach.
TEST(TreeRemoval, TrailingDotsAndSpacesNeverLeadIntoTheLinkBeside)
{
    const std::string links = links_fixture();
    const std::string tree = links + "\\dot-tree";

    win32::remove_tree(tree + "\\x.");
    EXPECT_FALSE(present_exactly(tree + "\\x."));
    EXPECT_TRUE(present_exactly(tree + "\\x"));

    // Windows removes the links too; Wine cannot (see NeverReachesThroughALinkInside).
    try {
        win32::remove_tree(tree);
    } catch (const RunError&) {
    }
    for (const auto& gone : {"\\y ", "\\z."}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(present_exactly(tree + gone));
    }
    EXPECT_EQ(listing(links + "\\kept"), (std::map<std::string, EntryKind>{{"inside.txt", EntryKind::file}}));
}

// Past MAX_PATH, where a path without \\?\ stops working on Windows.
TEST(TreeRemoval, RemovesATreeDeeperThan260Characters)
{
    const Scratch scratch;
    const std::string top = scratch.folder("top");
    std::wstring deepest = L"\\\\?\\" + win32::widen(top);
    for (int level = 0; level < 30; ++level) {
        deepest += L"\\folder " + std::to_wstring(level);
        ASSERT_TRUE(CreateDirectoryW(deepest.c_str(), nullptr)) << GetLastError();
    }
    const HANDLE file = CreateFileW((deepest + L"\\deep.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ASSERT_GT(deepest.size(), 300u);

    win32::remove_tree(top);

    EXPECT_FALSE(present_exactly(top));
}

// Wine removes the folder a link leads to when asked to remove an empty one through the link;
// the tree removal must never hand it such a link. On Windows the links go, read-only or not,
// and what they lead to stays as it was.
TEST(TreeRemoval, LinksToEmptyFoldersGoWithoutWhatTheyLeadTo)
{
    const std::string links = links_fixture();
    const std::string tree = links + "\\hollow-tree";
    ASSERT_TRUE(attributes_exactly(links + "\\read-only-hollow") & FILE_ATTRIBUTE_READONLY);
    try {
        win32::remove_tree(tree);
        EXPECT_FALSE(present_exactly(tree));
    } catch (const RunError& error) {
        EXPECT_THAT(error.what(), HasSubstr(tree + "\\"));
        EXPECT_FALSE(present_exactly(tree + "\\file.txt"));
    }
    EXPECT_TRUE(present_exactly(links + "\\hollow"));
    EXPECT_EQ(attributes_exactly(links + "\\read-only-hollow") & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY),
              DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY});
}

// Wine keeps no owner that SetSecurityInfo sets, so only the reach shows here: the whole tree,
// past MAX_PATH, by its exact names, and no failure for a link that Wine opens only as what it
// leads to (the run removes nothing of a folder it could not take).
TEST(TakingOwnership, GoesThroughTheWholeTreeAndNamesAMissingOne)
{
    const std::string links = links_fixture();
    const Scratch scratch;
    std::string deep = scratch.path();
    for (int level = 0; level < 30; ++level)
        deep += "\\folder " + std::to_string(level) + ".";
    std::wstring made = L"\\\\?\\" + win32::widen(scratch.path());
    for (int level = 0; level < 30; ++level) {
        made += L"\\folder " + std::to_wstring(level) + L".";
        ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr)) << GetLastError();
    }
    for (const auto& tree : {links + "\\dots", links + "\\hollow-tree", links + "\\tree", scratch.path()}) {
        SCOPED_TRACE(tree);
        EXPECT_NO_THROW(win32::take_ownership_tree(tree));
    }
    EXPECT_EQ(listing(links + "\\kept"), (std::map<std::string, EntryKind>{{"inside.txt", EntryKind::file}}));
    EXPECT_TRUE(present_exactly(links + "\\hollow"));

    const std::string missing = scratch.path() + "\\missing";
    expect_run_error_naming(missing, [&] { win32::take_ownership_tree(missing); });
    EXPECT_TRUE(present_exactly(deep));
}

// A lone surrogate is a valid Windows name; each entry goes under the name it was listed by.
// Wine 8 keeps Windows names in Unix file names and cannot hold one, so there it is skipped.
TEST(NamesWithLoneSurrogates, AreListedAndRemovedByTheirListedNames)
{
    const Scratch scratch;
    const std::wstring folder = L"\\\\?\\" + win32::widen(scratch.path());
    const std::wstring file_name = std::wstring(L"MicrosoftEdge") + wchar_t(0xD800);
    const std::wstring folder_name = std::wstring(L"Microsoft.MicrosoftEdge") + wchar_t(0xDC00) + L"x";
    const HANDLE file = CreateFileW((folder + L"\\" + file_name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "this file system holds no lone surrogate in a name (Wine): error " << GetLastError();
    CloseHandle(file);
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\" + folder_name).c_str(), nullptr));
    scratch.file(win32::narrow(folder_name) + "\\inside.txt");
    scratch.file("MicrosoftEdge");  // what a lossy conversion of the file's name would name

    const auto listed = listing(scratch.path());
    ASSERT_EQ(listed, (std::map<std::string, EntryKind>{{"MicrosoftEdge\xED\xA0\x80", EntryKind::file},
                                                        {"MicrosoftEdge", EntryKind::file},
                                                        {"Microsoft.MicrosoftEdge\xED\xB0\x80x", EntryKind::folder}}));
    win32::remove_file(scratch.path() + "\\MicrosoftEdge\xED\xA0\x80");
    win32::remove_tree(scratch.path() + "\\Microsoft.MicrosoftEdge\xED\xB0\x80x");
    EXPECT_EQ(listing(scratch.path()), (std::map<std::string, EntryKind>{{"MicrosoftEdge", EntryKind::file}}));
}

}  // namespace
}  // namespace vexmoor::test
