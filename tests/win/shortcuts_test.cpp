// Shortcuts as Windows's own shell writes them, read back through held handles to their targets;
// and what a user may put in a shortcut's place: a link, a hard link, a shortcut held open.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/shell_link.h"
#include "platform/walk.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_system.h"
#include "removal/machine_environment.h"
#include "removal/shown_shortcuts.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

using win32::widen;

const std::string edge_proxy = R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge_proxy.exe)";

// A shortcut saved by the shell's own IShellLinkW and IPersistFile, as Edge saves its web apps'.
void make_shortcut(const std::string& path, const std::string& target, const std::string& arguments = "")
{
    CoInitialize(nullptr);  // once per thread; later calls only count
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    std::unique_ptr<IShellLinkW, void (*)(IShellLinkW*)> owned(link, [](IShellLinkW* l) { l->Release(); });
    // S_FALSE for a target that is not there, as none of these is.
    ASSERT_TRUE(SUCCEEDED(link->SetPath(widen(target).c_str())));
    if (!arguments.empty()) {
        ASSERT_EQ(link->SetArguments(widen(arguments).c_str()), S_OK);
    }
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    const HRESULT saved = file->Save(widen(path).c_str(), TRUE);
    file->Release();
    ASSERT_EQ(saved, S_OK);
}

std::string target_of(const std::string& shortcut)
{
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link));
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    file->Load(widen(shortcut).c_str(), STGM_READ);
    wchar_t path[MAX_PATH] = {};
    link->GetPath(path, MAX_PATH, nullptr, 0);
    file->Release();
    link->Release();
    return win32::narrow(path);
}

bool present(const std::string& path)
{
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The held folder at path, listed, as a walk holds it.
std::shared_ptr<HeldFolder> held_listed(System& system, const std::string& path)
{
    auto folder = hold_from_root(system, path);
    if (folder)
        folder->entries();
    return folder;
}

TEST(Shortcuts, TheShellsOwnReadBackToTheirTargetsThroughTheHandleTheyAreHeldBy)
{
    const Scratch scratch;
    const std::string folder = scratch.folder("Programs");
    const struct {
        const char* name;
        std::string target;
        std::string arguments;
    } cases[] = {
        {"Outlook.lnk", edge_proxy, "--profile-directory=Default --app-id=faolnafnngnfdaknnbpnkhgohbobgegn"},
        {"Edge.lnk", R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)", ""},
        {"Beta.lnk", R"(C:\Program Files (x86)\Microsoft\Edge Beta\Application\msedge_proxy.exe)", "--app-id=x"},
        {"Firefox.lnk", R"(C:\Program Files\Mozilla Firefox\firefox.exe)", ""},
        {"Björk.lnk", "C:\\Users\\\xC3\x85sa\\Bj\xC3\xB6rk.exe", ""},
    };
    const auto system = make_win32_system();
    const Variables machine = machine_variables(*system);
    for (const auto& c : cases)
        make_shortcut(folder + "\\" + c.name, c.target, c.arguments);
    const auto held = held_listed(*system, folder);
    ASSERT_TRUE(held);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(target_of(folder + "\\" + c.name), c.target);
        const auto file = held->open_file(c.name, FileUse::look);
        ASSERT_TRUE(file);
        const auto bytes = file->read(256 * 1024);
        ASSERT_TRUE(bytes);
        const auto target = read_shell_link(*bytes);
        ASSERT_TRUE(target);
        // Wine's shell writes LinkInfo's ANSI path alone: a name outside ASCII shows as U+FFFD.
        if (std::string(c.name) != "Björk.lnk") {
            EXPECT_EQ(target->local_path, c.target);
        }
        EXPECT_EQ(shortcut_starts_browser(*bytes, machine), c.target.find(R"(\Edge\)") != std::string::npos);
        EXPECT_EQ(file->read(256 * 1024), bytes);  // from the start again
        EXPECT_EQ(file->read(16), std::nullopt);  // more than it may hold
    }
}

TEST(Shortcuts, OneHeldOpenIsReadWhereItsHolderSharesReadsAndStaysWhileHeld)
{
    const Scratch scratch;
    const std::string folder = scratch.folder("Programs");
    make_shortcut(folder + "\\shared.lnk", edge_proxy);
    make_shortcut(folder + "\\unshared.lnk", edge_proxy);
    make_shortcut(folder + "\\read-only.lnk", edge_proxy);
    set_read_only(folder + "\\read-only.lnk");
    const HeldOpen shared(folder + "\\shared.lnk", FILE_SHARE_READ);
    const HeldOpen unshared(folder + "\\unshared.lnk", 0);
    ASSERT_TRUE(shared.held() && unshared.held());
    const auto system = make_win32_system();
    const auto held = held_listed(*system, folder);
    ASSERT_TRUE(held);

    const auto shared_file = held->open_file("shared.lnk", FileUse::remove);
    ASSERT_TRUE(shared_file);
    EXPECT_TRUE(shared_file->read(256 * 1024));
    EXPECT_EQ(shared_file->remove(), Removal::not_removed);
    EXPECT_FALSE(held->open_file("unshared.lnk", FileUse::remove));
    auto read_only = held->open_file("read-only.lnk", FileUse::remove);
    ASSERT_TRUE(read_only);
    EXPECT_EQ(read_only->remove(), Removal::removed);
    read_only.reset();  // it goes as its handle closes

    EXPECT_TRUE(present(folder + "\\shared.lnk"));
    EXPECT_TRUE(present(folder + "\\unshared.lnk"));
    EXPECT_FALSE(present(folder + "\\read-only.lnk"));
}

// What stands at a shortcut's name is opened as itself: a link to a folder and a second name of
// a file kept elsewhere are passed by, and what they lead to stays. (Wine lists a link to a file
// as the file it leads to; the host's tests pass such a link by.)
TEST(Shortcuts, ALinkOrAHardLinkNamedAsAShortcutIsPassedBy)
{
    const std::string links = links_fixture();
    // folder.lnk leads to the folder that holds edge.lnk; hard.lnk is edge.lnk's second name.
    const std::string kept = links + "\\kept-shortcuts\\edge.lnk";
    make_shortcut(kept, edge_proxy);
    ASSERT_TRUE(CreateHardLinkW(widen(links + "\\shortcuts\\hard.lnk").c_str(), widen(kept).c_str(), nullptr));
    const auto system = make_win32_system();
    const auto held = held_listed(*system, links + "\\shortcuts");
    ASSERT_TRUE(held);

    for (const char* name : {"folder.lnk", "hard.lnk"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(held->open_file(name, FileUse::remove));
    }
    std::set<FolderId> seen;
    std::vector<std::string> walked;
    walk_held_within(held, links + "\\shortcuts", {16, 100}, seen,
                     [&](HeldFolder&, const WalkedFolder& listing) { walked.push_back(listing.path); });
    EXPECT_EQ(walked, std::vector<std::string>{links + "\\shortcuts"});
    EXPECT_TRUE(present(kept));
    EXPECT_TRUE(present(links + "\\shortcuts\\hard.lnk"));
}

// The look over the places themselves, from the drive's root down: here all users' Start Menu,
// in a folder of the test's own that a run killed before could have left, emptied first.
TEST(Shortcuts, TheLookFindsABrowsersShortcutInAllUsersStartMenu)
{
    const std::string folder = R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Vexmoor test)";
    const auto empty = [&] {
        for (const char* name : {"\\Outlook.lnk", "\\Firefox.lnk"})
            DeleteFileW(widen(folder + name).c_str());
        RemoveDirectoryW(widen(folder).c_str());
    };
    empty();
    struct Emptied {
        std::function<void()> empty;
        ~Emptied() { empty(); }
    } emptied{empty};
    ASSERT_TRUE(CreateDirectoryW(widen(folder).c_str(), nullptr));
    make_shortcut(folder + "\\Outlook.lnk", edge_proxy, "--app-id=faolnafnngnfdaknnbpnkhgohbobgegn");
    make_shortcut(folder + "\\Firefox.lnk", R"(C:\Program Files\Mozilla Firefox\firefox.exe)");
    const auto system = make_win32_system();
    std::vector<std::string> found;
    for_each_browser_shortcut(*system, FileUse::look, [&](HeldFile&, const std::string& path) { found.push_back(path); });

    EXPECT_EQ(found, std::vector<std::string>{folder + "\\Outlook.lnk"});
}

}  // namespace
}  // namespace vexmoor::test
