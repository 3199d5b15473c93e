// Folders of ours under ProgramData, in a scratch folder standing in for it: the sweep of
// leftover resource folders. Wine reads every owner as the token's user, which the rules never
// trust: the sweep's own rule shows that here, and a rule that reads that owner as
// Administrators shows what the sweep does with the rest.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program_data/folder_rules.h"
#include "app/program_data/leftover_sweep.h"
#include "app/program_data/private_folders.h"
#include "platform/win32/account.h"
#include "platform/win32/entries.h"
#include "platform/win32/unicode.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

using win32::narrow;
using win32::widen;

bool present(const std::string& path)
{
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void make_folder(const std::string& path)
{
    ASSERT_TRUE(CreateDirectoryW(widen(path).c_str(), nullptr)) << path;
}

void make_file(const std::string& path, const std::string& content = "x")
{
    const HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

bool owned_by_administrators_where_wine_says_the_user(LeftoverFolder folder)
{
    if (folder.owner == win32::account_sid())
        folder.owner = "S-1-5-32-544";
    return may_sweep(folder);
}

// What the sweep took from the notes of the folders it swept.
std::set<Made> sweep(const std::string& root, bool as_administrators)
{
    const auto handle = app::open_folder(widen(root));
    const auto noted = as_administrators ? app::sweep_leftover_resource_folders(
                                               handle.get(), widen(root), owned_by_administrators_where_wine_says_the_user)
                                         : app::sweep_leftover_resource_folders(handle.get(), widen(root));
    return {noted.begin(), noted.end()};
}

// The fixture's sweep folder also holds a link named as a resource folder, to a folder holding
// setup.exe. (Wine shows a link to a file as the file and deletes what it leads to through it:
// a link named setup.exe is left to the host's rule and to Windows.)
TEST(LeftoverSweep, TakesOnlyPlainFoldersOfOursHoldingNothingButSetupExeAndNeverGoesThroughALink)
{
    const std::string links = links_fixture();
    const std::string root = links + "\\sweep";
    const struct {
        std::string name;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        bool swept;
    } cases[] = {
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", {"setup.exe"}, {}, true},
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1", {}, {}, true},
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F2", {"setup.exe", "canary.txt"}, {}, false},
        {"Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F3", {}, {"setup.exe"}, false},
        {"Vexmoor-Notes", {"setup.exe"}, {}, false},
        {"Vexmoor-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f4", {"setup.exe"}, {}, false},
    };
    for (const auto& c : cases) {
        make_folder(root + "\\" + c.name);
        for (const auto& file : c.files)
            make_file(root + "\\" + c.name + "\\" + file);
        for (const auto& folder : c.folders)
            make_folder(root + "\\" + c.name + "\\" + folder);
    }
    const std::string link = root + "\\Vexmoor-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F7";

    sweep(root, false);
    for (const auto& c : cases) {
        SCOPED_TRACE("the sweep's own rule: " + c.name);
        EXPECT_TRUE(present(root + "\\" + c.name));
    }

    sweep(root, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(present(root + "\\" + c.name), !c.swept);
        for (const auto& file : c.files)
            EXPECT_EQ(present(root + "\\" + c.name + "\\" + file), !c.swept) << file;
    }
    EXPECT_TRUE(present(link)) << "a link is no resource folder";
    EXPECT_TRUE(present(links + "\\sweep-target\\setup.exe")) << "reached through the link";
}

// A running instance holds its folder from its making on; an instance that starts meanwhile
// (a /quiet run beside an open window) must leave it and its installer alone.
TEST(LeftoverSweep, PassesByTheFolderOfARunningInstance)
{
    const Scratch scratch;
    const std::string name = "Vexmoor-" + narrow(app::new_guid());
    const auto root = app::open_folder(widen(scratch.path()));
    auto held = app::create_private_folder(root.get(), widen(name));
    ASSERT_TRUE(held);
    make_file(scratch.path() + "\\" + name + "\\setup.exe");

    sweep(scratch.path(), true);
    EXPECT_TRUE(present(scratch.path() + "\\" + name + "\\setup.exe"));

    held.reset();  // the instance has ended without removing it
    sweep(scratch.path(), true);
    EXPECT_FALSE(present(scratch.path() + "\\" + name));
}

// What a run made for the installers is noted in its folder. The sweep takes the notes of the
// folders it sweeps, the notes first: a folder an installer still runs from stays, without them.
// A running instance's folder, and one that is not ours, give none.
TEST(LeftoverSweep, TakesTheNotesOfTheFoldersItSweeps)
{
    const Scratch scratch;
    const std::string path = scratch.path();
    const auto root = app::open_folder(widen(path));
    const std::string ended = path + "\\Vexmoor-" + narrow(app::new_guid());
    make_folder(ended);
    make_file(ended + "\\made-legacy-edge-file", "");
    make_file(ended + "\\setup.exe");
    const HANDLE running_installer =
        CreateFileW(widen(ended + "\\setup.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(running_installer, INVALID_HANDLE_VALUE);
    const std::string running_name = "Vexmoor-" + narrow(app::new_guid());
    auto running = app::create_private_folder(root.get(), widen(running_name));
    ASSERT_TRUE(running);
    make_file(path + "\\" + running_name + "\\made-legacy-edge-folder", "");
    const std::string planted = path + "\\Vexmoor-" + narrow(app::new_guid());
    make_folder(planted);
    make_file(planted + "\\made-legacy-edge-folder", "");
    make_file(planted + "\\canary.txt");

    EXPECT_EQ(sweep(path, false), std::set<Made>{}) << "Wine's owner is no one the rule trusts";
    EXPECT_TRUE(present(ended + "\\made-legacy-edge-file"));
    EXPECT_EQ(sweep(path, true), std::set<Made>{Made::legacy_file});
    EXPECT_FALSE(present(ended + "\\made-legacy-edge-file"));
    EXPECT_TRUE(present(ended + "\\setup.exe"));
    EXPECT_TRUE(present(planted + "\\made-legacy-edge-folder"));

    CloseHandle(running_installer);
    running.reset();  // the instance has ended without forgetting its note
    EXPECT_EQ(sweep(path, true), std::set<Made>{Made::legacy_folder});
    EXPECT_FALSE(present(ended));
    EXPECT_FALSE(present(path + "\\" + running_name));
}

}  // namespace
}  // namespace vexmoor::test
