// The resource folder under the prefix's ProgramData: what it takes in, and how it goes.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program_data/resource_folder.h"
#include "platform/win32/account.h"
#include "platform/win32/unicode.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

using win32::widen;

bool present(const std::string& path)
{
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder part of a copy's path.
std::string folder_of(const std::string& path)
{
    return path.substr(0, path.rfind('\\'));
}

// What Windows is to delete or rename at the next restart, as one text.
std::wstring pending_at_restart()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, LR"(SYSTEM\CurrentControlSet\Control\Session Manager)", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return {};
    std::wstring value(32 * 1024, L'\0');
    DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    const LSTATUS status = RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                                            reinterpret_cast<BYTE*>(value.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return {};
    value.resize(size / sizeof(wchar_t));
    for (auto& c : value)
        c = c == L'\0' ? L'|' : c;
    return value;
}

std::string contents_of(const std::string& path)
{
    std::string bytes;
    const HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char piece[4096];
    DWORD count = 0;
    while (ReadFile(file, piece, sizeof piece, &count, nullptr) && count > 0)
        bytes.append(piece, count);
    CloseHandle(file);
    return bytes;
}

// An installer of several pieces and a part one is copied whole; copied again unchanged, the copy
// an installer may still run from is left as it is (held here as a running program holds its
// exe, so that replacing it would fail); changed in its last byte only, it is copied anew.
TEST(ResourceFolder, CopiesAnInstallerWholeAndAgainOnlyWhenItsBytesChanged)
{
    const Scratch scratch;
    std::string bytes(3 * 64 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    const std::string installer = scratch.file("setup.exe", bytes);
    app::ResourceFolder folder;
    const auto copy = folder.copy_in(installer, "setup.exe");
    ASSERT_TRUE(copy);
    EXPECT_EQ(contents_of(*copy), bytes);

    const HANDLE running = CreateFileW(widen(*copy).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                       nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);
    EXPECT_EQ(folder.copy_in(installer, "setup.exe"), copy);
    CloseHandle(running);

    bytes.back() = static_cast<char>(bytes.back() + 1);
    scratch.file("setup.exe", bytes);
    EXPECT_EQ(folder.copy_in(installer, "setup.exe"), copy);
    EXPECT_EQ(contents_of(*copy), bytes);
}

// The owner is read through the handle the installer is read from: the fixture's owners\theirs is
// another Unix user's, which Wine reads as ANONYMOUS LOGON's; everything else as the token's user.
TEST(ResourceFolder, TakesAnInstallerOnlyFromAnOwnerTheRunTrusts)
{
    const std::string owners = links_fixture() + "\\owners";
    app::ResourceFolder folder;

    EXPECT_EQ(folder.copy_in(owners + "\\theirs\\MicrosoftEdgeTheirs", "setup.exe"), std::nullopt);
    const auto copy = folder.copy_in(owners + "\\mine\\MicrosoftEdgeMine", "setup.exe");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(present(*copy));
}

// Any user can read an installer, and so hold it open sharing nothing: it is passed by, not an
// error, so that the run goes on to the next one; let go, it is taken.
TEST(ResourceFolder, PassesByAnInstallerHeldSharingNothing)
{
    const Scratch scratch;
    const std::string installer = scratch.file("setup.exe", "installer");
    app::ResourceFolder folder;
    const HANDLE held = CreateFileW(widen(installer).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    EXPECT_EQ(folder.copy_in(installer, "setup.exe"), std::nullopt);
    CloseHandle(held);
    EXPECT_TRUE(folder.copy_in(installer, "setup.exe"));
}

// A user who can read the installer can also lock a range of its bytes, past what a first look at
// its start reads, where Windows then fails the copy's read: no lock over all of it can be had, so
// it is passed by before anything is read (Wine lets reads through such a lock, but not another
// lock); let go, or only shared, it is copied whole.
TEST(ResourceFolder, PassesByAnInstallerARangeOfWhichIsLocked)
{
    const Scratch scratch;
    std::string bytes(3 * 64 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    const std::string installer = scratch.file("setup.exe", bytes);
    app::ResourceFolder folder;
    const HANDLE held = CreateFileW(widen(installer).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    OVERLAPPED past_first_piece{};
    past_first_piece.Offset = 2 * 64 * 1024;
    ASSERT_TRUE(LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4096, 0, &past_first_piece));

    EXPECT_EQ(folder.copy_in(installer, "setup.exe"), std::nullopt);
    UnlockFileEx(held, 0, 4096, 0, &past_first_piece);
    // Another reader's shared lock keeps nobody from reading, nor the copy from being made.
    ASSERT_TRUE(LockFileEx(held, LOCKFILE_FAIL_IMMEDIATELY, 0, 4096, 0, &past_first_piece));
    const auto copy = folder.copy_in(installer, "setup.exe");
    UnlockFileEx(held, 0, 4096, 0, &past_first_piece);
    CloseHandle(held);
    ASSERT_TRUE(copy);
    EXPECT_EQ(contents_of(*copy), bytes);
}

// A copy still in use when the program ends stays, folder and all, for a later run's sweep:
// nothing is handed to Windows to delete by path at the next restart.
TEST(ResourceFolder, LeavesACopyInUseAndItsFolderWithNothingForTheNextRestart)
{
    const Scratch scratch;
    const std::string installer = scratch.file("setup.exe", "installer");
    std::string copy;
    {
        app::ResourceFolder folder;
        copy = folder.copy_in(installer, "setup.exe").value_or("");
        ASSERT_FALSE(copy.empty());
        const HANDLE running = CreateFileW(widen(copy).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           0, nullptr);
        ASSERT_NE(running, INVALID_HANDLE_VALUE);
        folder.remove();
        CloseHandle(running);
    }
    EXPECT_TRUE(present(copy));
    EXPECT_EQ(pending_at_restart().find(widen(folder_of(copy)).substr(2)), std::wstring::npos);

    app::ResourceFolder done;
    const auto later = done.copy_in(installer, "setup.exe");
    ASSERT_TRUE(later);
    done.remove();
    EXPECT_FALSE(present(*later));
    EXPECT_FALSE(present(folder_of(*later)));
    // Wine reads the folder left above as the token user's, whom the sweep never trusts: it stays
    // here; on Windows, Administrators own it and the sweep takes it (LeftoverSweep.*).
    DeleteFileW(widen(copy).c_str());
    RemoveDirectoryW(widen(folder_of(copy)).c_str());
}

// Wine reads the folders this test makes as the token user's, whom the rule never trusts; on
// Windows, Administrators own them.
bool swept_where_wine_says_the_user(LeftoverFolder folder)
{
    if (folder.owner == win32::account_sid())
        folder.owner = "S-1-5-32-544";
    return may_sweep(folder);
}

bool holds(const std::vector<Made>& notes, Made what)
{
    return std::find(notes.begin(), notes.end(), what) != notes.end();
}

// A note is made in the instance's own folder, which no other instance takes while it runs, and
// goes when it is forgotten; one left when the instance ends (its part could not go) keeps the
// folder, and the next instance takes it with the folder.
TEST(ResourceFolder, KeepsNotesForTheNextInstanceOnlyOnceItHasEnded)
{
    const Scratch scratch;
    const std::string installer = scratch.file("setup.exe", "installer");
    std::string left;
    {
        app::ResourceFolder first(swept_where_wine_says_the_user);
        first.note(Made::legacy_file);
        first.note(Made::legacy_file);
        app::ResourceFolder beside(swept_where_wine_says_the_user);
        EXPECT_FALSE(holds(beside.take_left_by_ended_runs(), Made::legacy_file));

        first.forget(Made::legacy_file);
        first.note(Made::legacy_folder);
        const auto copy = first.copy_in(installer, "setup.exe");
        ASSERT_TRUE(copy);
        left = folder_of(*copy);
        EXPECT_FALSE(present(left + "\\made-legacy-edge-file"));
        EXPECT_TRUE(present(left + "\\made-legacy-edge-folder"));
    }
    EXPECT_TRUE(present(left + "\\made-legacy-edge-folder"));
    EXPECT_FALSE(present(left + "\\setup.exe"));

    app::ResourceFolder next(swept_where_wine_says_the_user);
    EXPECT_TRUE(holds(next.take_left_by_ended_runs(), Made::legacy_folder));
    EXPECT_FALSE(present(left));
    EXPECT_FALSE(holds(next.take_left_by_ended_runs(), Made::legacy_folder));
}

}  // namespace
}  // namespace vexmoor::test
