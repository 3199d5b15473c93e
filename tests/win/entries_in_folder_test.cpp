// Entries reached through a held folder's handle: their owner, made new, renamed beside them.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "platform/win32/account.h"
#include "platform/win32/entries.h"
#include "platform/win32/unicode.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

// Opens only what exists. Windows opens a folder this way only with FILE_FLAG_BACKUP_SEMANTICS, so
// as_itself has to carry that flag for these tests to get their folder handles.
win32::UniqueHandle open_as_itself(const std::string& path, DWORD access)
{
    return win32::own_file(CreateFileW(win32::widen(path).c_str(), access, win32::share_all, nullptr, OPEN_EXISTING,
                                       win32::as_itself, nullptr));
}

// Doubles as the existence check: a missing path gives INVALID_FILE_ATTRIBUTES.
DWORD attributes(const std::string& path)
{
    return GetFileAttributesW(win32::widen(path).c_str());
}

// Wine keeps no owner and reads every entry as the token's user's; Windows reads this folder's
// creator the same way.
TEST(EntryOwner, IsReadThroughTheHandleAsSidText)
{
    const Scratch scratch;
    const auto folder = open_as_itself(scratch.folder("made"), READ_CONTROL);
    ASSERT_TRUE(folder);
    EXPECT_EQ(win32::owner_of(folder.get()), win32::account_sid());

    // The same folder, opened without the right to read its security descriptor: the owner comes
    // back as nullopt, not as an exception or a guess.
    const auto without_read_control = open_as_itself(scratch.path() + "\\made", FILE_READ_ATTRIBUTES);
    ASSERT_TRUE(without_read_control);
    EXPECT_EQ(win32::owner_of(without_read_control.get()), std::nullopt);
}

TEST(CreatingInAFolder, MakesOnlyNewEntriesAndNeverOpensWhatStandsThere)
{
    const Scratch scratch;
    scratch.file("taken.txt", "kept");
    const auto folder = open_as_itself(scratch.path(), FILE_LIST_DIRECTORY);
    ASSERT_TRUE(folder);

    const auto made = win32::create_in_folder(folder.get(), L"new", win32::NewEntry::folder, FILE_LIST_DIRECTORY,
                                              win32::share_all);
    EXPECT_TRUE(made);
    // Equality, not a bit test, so the new folder must carry no other attribute such as hidden or
    // read-only.
    EXPECT_EQ(attributes(scratch.path() + "\\new"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    const auto file =
        win32::create_in_folder(folder.get(), L"new.log", win32::NewEntry::file, GENERIC_WRITE, FILE_SHARE_READ);
    EXPECT_TRUE(file);
    // This also fails if the file is missing: INVALID_FILE_ATTRIBUTES has all bits set, so the
    // directory bit would be found in it.
    EXPECT_FALSE(attributes(scratch.path() + "\\new.log") & FILE_ATTRIBUTE_DIRECTORY);

    // A taken name is refused whatever its letter case and whichever kind stands there, as with
    // TAKEN.TXT asked for as a folder. The last two rows are refused for the name itself: "new"
    // exists, so new\below would have a parent, and ".." would lead out of the held folder.
    const struct {
        const wchar_t* name;
        win32::NewEntry kind;
        DWORD error;
    } refused[] = {
        {L"new", win32::NewEntry::folder, ERROR_ALREADY_EXISTS},
        {L"taken.txt", win32::NewEntry::file, ERROR_ALREADY_EXISTS},
        {L"TAKEN.TXT", win32::NewEntry::folder, ERROR_ALREADY_EXISTS},
        {L"new\\below", win32::NewEntry::folder, ERROR_INVALID_NAME},
        {L"..", win32::NewEntry::folder, ERROR_INVALID_NAME},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(win32::narrow(c.name));
        EXPECT_FALSE(win32::create_in_folder(folder.get(), c.name, c.kind, GENERIC_WRITE, win32::share_all));
        // Read straight after the refused call, since another Windows call in between could
        // replace the error.
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The name is taken by a link to a folder. Creation must fail on the link itself, not follow
    // it and hand back a handle on the target.
    const auto links = open_as_itself(links_fixture() + "\\walk", FILE_LIST_DIRECTORY);
    ASSERT_TRUE(links);
    EXPECT_FALSE(win32::create_in_folder(links.get(), L"to-target", win32::NewEntry::folder, FILE_LIST_DIRECTORY,
                                         win32::share_all));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(attributes(links_fixture() + "\\target\\inside.txt"), INVALID_FILE_ATTRIBUTES);
}

// Only what the handle is on moves, into the folder given by its handle, and never over an entry
// already there.
TEST(RenamingInAFolder, MovesTheEntryOfTheHandleBesideItWithWhatItHolds)
{
    const Scratch scratch;
    // Here vexmoor.log is a folder, which gives the moved tree some depth.
    scratch.file("Vexmoor\\Logs\\vexmoor.log\\canary.txt", "planted");
    scratch.folder("taken");
    const auto parent = open_as_itself(scratch.path(), FILE_LIST_DIRECTORY);
    // Windows asks for DELETE access on the handle of an entry to be renamed.
    const auto entry = open_as_itself(scratch.path() + "\\Vexmoor", DELETE | FILE_READ_ATTRIBUTES);
    ASSERT_TRUE(parent && entry);

    // Caught by hand, not with EXPECT_THROW, so that the message can be checked too.
    try {
        win32::rename_in_folder(scratch.path() + "\\Vexmoor", entry.get(), parent.get(), L"taken");
        ADD_FAILURE() << "renamed over an entry that was there";
    } catch (const RunError& error) {
        // rfind with position 0 matches only at the start, so this is a prefix test; the reason
        // that follows the colon is left open.
        EXPECT_EQ(std::string(error.what()).rfind("cannot rename " + scratch.path() + "\\Vexmoor to taken: ", 0), 0u)
            << error.what();
    }
    EXPECT_NE(attributes(scratch.path() + "\\Vexmoor\\Logs\\vexmoor.log\\canary.txt"), INVALID_FILE_ATTRIBUTES);

    // The same handle serves again after the refusal, which must leave it usable.
    win32::rename_in_folder(scratch.path() + "\\Vexmoor", entry.get(), parent.get(), L"Vexmoor.moved");
    EXPECT_EQ(attributes(scratch.path() + "\\Vexmoor"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes(scratch.path() + "\\Vexmoor.moved\\Logs\\vexmoor.log\\canary.txt"), INVALID_FILE_ATTRIBUTES);
    // The empty folder "taken" was neither replaced nor filled by the refused attempt.
    EXPECT_EQ(attributes(scratch.path() + "\\taken\\Logs"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace vexmoor::test
