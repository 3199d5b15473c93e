// What a standard user's program can do to what the run opens: hold a file without delete
// sharing, hold a folder sharing nothing, give a file a second name, take an oplock.
#include <windows.h>
#include <winioctl.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "platform/win32/files.h"
#include "platform/win32/held_folders.h"
#include "platform/win32/unicode.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

using ::testing::HasSubstr;
using win32::widen;

bool present(const std::string& path)
{
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_read_only(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// A user's program with the entry open, as it chose to share it.
class Holder {
public:
    Holder(const std::string& path, DWORD share, DWORD flags = 0)
        : handle_(CreateFileW(widen(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr))
    {
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() { let_go(); }
    HANDLE handle() const { return handle_; }
    void let_go()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Every way the run removes a file gives up on one held without delete sharing, each as its
// caller then goes on: a removal by path says why, a user's file says not_removed, a tree names it.
TEST(HeldFile, IsLeftByEveryRemovalAndGoesOnceLetGo)
{
    const Scratch scratch;
    const std::string file = scratch.file("Edge\\Edge.dat");
    Holder holder(file, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(holder.handle(), INVALID_HANDLE_VALUE);

    try {
        win32::remove_file(file);
        ADD_FAILURE() << "removed while held";
    } catch (const RunError& error) {
        EXPECT_THAT(error.what(), HasSubstr("cannot remove " + file));
    }
    EXPECT_EQ(win32::remove_users_file(file), Removal::not_removed);
    EXPECT_EQ(win32::remove_tree_counted(scratch.path() + "\\Edge").not_removed, std::vector<std::string>{file});
    EXPECT_TRUE(present(file));

    holder.let_go();
    EXPECT_EQ(win32::remove_users_file(file), Removal::removed);
    EXPECT_FALSE(present(file));
}

// C:\Users held sharing nothing: the listing says why, which the files stage names in red; what
// lies below is passed by as not there.
TEST(HeldFolder, CannotBeListedAndWhatLiesBelowIsPassedBy)
{
    const Scratch scratch;
    const std::string users = scratch.folder("Users");
    const std::string shortcut = scratch.file("Users\\alice\\Desktop\\edge.lnk");
    Holder holder(users, 0);
    ASSERT_NE(holder.handle(), INVALID_HANDLE_VALUE);

    try {
        win32::list_folder(users);
        ADD_FAILURE() << "listed while held sharing nothing";
    } catch (const RunError& error) {
        EXPECT_THAT(error.what(), HasSubstr("cannot list folder " + users));
    }
    EXPECT_EQ(win32::hold_folder(users), nullptr);
    EXPECT_EQ(win32::remove_users_file(shortcut), Removal::passed_by);
    EXPECT_TRUE(present(shortcut));
}

// A second name a user gave a read-only file: only the name goes, when it can; the file keeps
// its attribute, by whichever path the run reaches the name.
TEST(FileWithMoreThanOneName, KeepsItsReadOnlyAttribute)
{
    const Scratch scratch;
    const std::string file = scratch.file("protected\\hosts");
    set_read_only(file);
    const std::string shortcut = scratch.path() + "\\Desktop\\edge.lnk";
    const std::string in_tree = scratch.path() + "\\Edge\\hosts";
    scratch.folder("Desktop");
    scratch.folder("Edge");
    ASSERT_TRUE(CreateHardLinkW(widen(shortcut).c_str(), widen(file).c_str(), nullptr));
    ASSERT_TRUE(CreateHardLinkW(widen(in_tree).c_str(), widen(file).c_str(), nullptr));

    EXPECT_EQ(win32::remove_users_file(shortcut), Removal::not_removed);
    EXPECT_EQ(win32::remove_tree_counted(scratch.path() + "\\Edge").not_removed, std::vector<std::string>{in_tree});
    EXPECT_TRUE(is_read_only(file));
    EXPECT_TRUE(present(shortcut));

    // Not read-only: the name goes, the file stays under its other name.
    const std::string plain = scratch.file("notes.txt");
    const std::string second = scratch.path() + "\\Desktop\\Microsoft Edge.lnk";
    ASSERT_TRUE(CreateHardLinkW(widen(second).c_str(), widen(plain).c_str(), nullptr));
    EXPECT_EQ(win32::remove_users_file(second), Removal::removed);
    EXPECT_TRUE(present(plain));
}

// Any user may take an oplock on a file they can read. The run's open completes at once and
// counts the file as held, never waiting for a break the user need not acknowledge (the test's
// own time limit is what would end a wait). Where the file system grants no oplock, there is
// nothing to wait on, and the rule is shown on the host (OpenStatus).
TEST(Oplock, OnAFileTheRunOpensCountsAsHeldAndIsNeverWaitedOn)
{
    const Scratch scratch;
    const std::string file = scratch.file("Desktop\\edge.lnk");
    Holder holder(file, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_OVERLAPPED);
    ASSERT_NE(holder.handle(), INVALID_HANDLE_VALUE);
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const BOOL done = DeviceIoControl(holder.handle(), FSCTL_REQUEST_OPLOCK_LEVEL_1, nullptr, 0, nullptr, 0, nullptr,
                                      &overlapped);
    const DWORD error = GetLastError();
    if (done || error != ERROR_IO_PENDING) {
        CloseHandle(overlapped.hEvent);
        GTEST_SKIP() << "no oplock granted here (Wine 8 grants none): error " << error;
    }

    EXPECT_EQ(win32::remove_users_file(file), Removal::not_removed);
    EXPECT_TRUE(present(file));
    holder.let_go();
    WaitForSingleObject(overlapped.hEvent, 5000);
    CloseHandle(overlapped.hEvent);
}

}  // namespace
}  // namespace vexmoor::test
