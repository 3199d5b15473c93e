// Where Windows keeps its own folders, as the known-folder call answers, and what a run makes of
// an answer that differs from the fixed paths: Wine's answer for Program Files (x86) follows the
// "ProgramFilesDir (x86)" value under HKLM\Software\Microsoft\Windows\CurrentVersion.
#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "app/unattended/unattended_run.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_system.h"

namespace vexmoor::test {
namespace {

using win32::widen;

// Relative to HKEY_LOCAL_MACHINE, which set_program_files_x86 passes as the root when it opens the
// key.
constexpr const wchar_t* current_version = LR"(Software\Microsoft\Windows\CurrentVersion)";
constexpr const wchar_t* program_files_x86_value = L"ProgramFilesDir (x86)";

// Sets the value for the rest of the prefix's life. Only in a prefix of this case's own, which goes
// when the case ends, however it ends: put back at the end alone, a case killed by its time-out
// would leave every later run failing on a shared one, and cases beside it would see D: meanwhile.
void set_program_files_x86(const std::string& folder)
{
    // The buffer starts zeroed and the call's result is not looked at: with the variable unset it
    // still reads as an empty string, which the comparison with "own" turns down.
    wchar_t prefix[16] = {};
    GetEnvironmentVariableW(L"VEXMOOR_PREFIX", prefix, 16);
    // This has to come before the registry is touched. A failing ASSERT returns from this function
    // alone, not from the test that called it, so the caller must check for a fatal failure
    // itself.
    ASSERT_STREQ(prefix, L"own") << "this case changes the prefix: run-under-wine runs it in one of its own when "
                                    "VEXMOOR_OWN_PREFIX is set (tests/win/CMakeLists.txt lists such cases)";
    // The key is opened, not created, and for setting values only, so a prefix that lacks it fails
    // here instead of gaining a new key.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, current_version, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    // Takes the key over only once the open is known to have succeeded, and before the next
    // ASSERT, which may return early with the key still open.
    const win32::UniqueKey owned(key);
    const std::wstring value = widen(folder);
    // The size is in bytes and counts the closing NUL, as REG_SZ data should. For D:\Program Files
    // (x86) that is 22 characters plus one, times two bytes: 46.
    ASSERT_EQ(RegSetValueExW(key, program_files_x86_value, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// Windows itself, but for the layout alone: anything else the run asks for fails the test, so a
// refused run is seen to have started, read or changed nothing.
class LayoutOnly final : public System {
public:
    WindowsLayout windows_layout() override { return windows_->windows_layout(); }

    // This override and those like it need no return statement, even where they promise a value,
    // because unexpected never returns.
    ProcessResult run(const ProcessRequest&) override { unexpected("run"); }
    std::optional<std::string> decode_ansi(const std::string&) override { unexpected("decode_ansi"); }
    std::string system_folder() override { unexpected("system_folder"); }
    bool exists(const std::string&) override { unexpected("exists"); }
    bool is_file(const std::string&) override { unexpected("is_file"); }
    std::vector<FolderEntry> list_folder(const std::string&) override { unexpected("list_folder"); }
    std::optional<FolderId> folder_id(const std::string&) override { unexpected("folder_id"); }
    void remove_file(const std::string&) override { unexpected("remove_file"); }
    bool remove_plain_file(const std::string&) override { unexpected("remove_plain_file"); }
    Removal remove_users_file(const std::string&) override { unexpected("remove_users_file"); }
    std::unique_ptr<HeldFolder> hold_folder(const std::string&) override { unexpected("hold_folder"); }
    bool is_plain_file(const std::string&) override { unexpected("is_plain_file"); }
    void create_empty_file(const std::string&) override { unexpected("create_empty_file"); }
    void create_folder(const std::string&) override { unexpected("create_folder"); }
    void remove_empty_folder(const std::string&) override { unexpected("remove_empty_folder"); }
    void remove_tree(const std::string&) override { unexpected("remove_tree"); }
    TreeRemoval remove_tree_counted(const std::string&) override { unexpected("remove_tree_counted"); }
    std::uint64_t freeable_size(const std::vector<std::string>&) override { unexpected("freeable_size"); }
    void take_ownership(const std::string&) override { unexpected("take_ownership"); }
    void create_machine_key(const std::string&) override { unexpected("create_machine_key"); }
    std::vector<std::string> machine_subkeys(const std::string&) override { unexpected("machine_subkeys"); }
    std::optional<std::string> machine_value(const std::string&, const std::string&) override
    {
        unexpected("machine_value");
    }
    void delete_machine_key(const std::string&) override { unexpected("delete_machine_key"); }
    void delete_machine_value(const std::string&, const std::string&) override { unexpected("delete_machine_value"); }
    std::vector<std::string> registry_subkeys(const std::string&) override { unexpected("registry_subkeys"); }
    std::vector<std::string> registry_value_names(const std::string&) override
    {
        unexpected("registry_value_names");
    }
    std::optional<std::string> registry_value(const std::string&, const std::string&) override
    {
        unexpected("registry_value");
    }
    void delete_registry_key(const std::string&) override { unexpected("delete_registry_key"); }
    void delete_registry_value(const std::string&, const std::string&) override
    {
        unexpected("delete_registry_value");
    }
    std::unique_ptr<OpenKey> open_user_key(const std::string&) override { unexpected("open_user_key"); }
    std::vector<std::string> loaded_hives() override { unexpected("loaded_hives"); }
    std::unique_ptr<OpenKey> open_hive_key(const std::string&, const std::string&) override
    {
        unexpected("open_hive_key");
    }
    std::string account_sid() override { unexpected("account_sid"); }
    std::optional<std::string> environment(const std::string&) override { unexpected("environment"); }
    void pause(int) override { unexpected("pause"); }
    // Passed on to Windows like the layout, so a run that sets itself a time limit before it
    // refuses does not fail the test for that.
    std::unique_ptr<TimeLimit> limit_time(int seconds, int status, std::function<void()> last_words) override
    {
        return windows_->limit_time(seconds, status, std::move(last_words));
    }

private:
    // Does two things because one is not enough: the recorded failure stands even if the run
    // catches the exception, and the throw keeps the run from going on with an answer it never
    // got.
    [[noreturn]] static void unexpected(const char* what)
    {
        ADD_FAILURE() << "the refused run asked for " << what;
        throw std::logic_error(what);
    }

    std::unique_ptr<System> windows_ = make_win32_system();
};

TEST(WindowsLayout, OnThisPrefixIsSixtyFourBitWindowsOnC)
{
    const WindowsLayout layout = make_win32_system()->windows_layout();
    // A length of -1 means the string ends at its NUL, and TRUE ignores case, so C:\PROGRAM FILES
    // (X86) would pass too. The call answers CSTR_EQUAL for a match, not zero as wcscmp does.
    EXPECT_EQ(CompareStringOrdinal(widen(layout.program_files_x86).c_str(), -1, LR"(C:\Program Files (x86))", -1, TRUE),
              CSTR_EQUAL)
        << layout.program_files_x86;
    EXPECT_EQ(CompareStringOrdinal(widen(layout.windows_folder).c_str(), -1, LR"(C:\Windows)", -1, TRUE), CSTR_EQUAL)
        << layout.windows_folder;
    EXPECT_TRUE(layout.is_64_bit);
}

TEST(WindowsLayout, AProgramFilesX86ElsewhereEndsQuietAndCheckWithTwoHavingStartedNothing)
{
    // Without the wrapper a refused or failed change would only end the helper, and the rest would
    // run against the prefix's usual layout.
    ASSERT_NO_FATAL_FAILURE(set_program_files_x86(R"(D:\Program Files (x86))"));
    // Shows that the new value reaches the layout before any run is judged by it. Case counts
    // here, since the answer should be the very string just written.
    EXPECT_EQ(make_win32_system()->windows_layout().program_files_x86, R"(D:\Program Files (x86))");

    // The whole of the log, not a part of it: one more line from either run would fail the
    // comparison. The line end stands in an ordinary literal because a raw one would keep \r\n as
    // four plain characters.
    const std::string why =
        "Nothing was changed: this PC is not one Vexmoor removes Edge from, as its Program Files (x86) folder is "
        R"(D:\Program Files (x86), not C:\Program Files (x86))"
        "\r\n";
    // Both modes must refuse with the same code and the same words. The system, text and log are
    // made anew in each pass, so what /quiet wrote cannot show up in the text of /check.
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "/quiet" : "/check");
        LayoutOnly system;
        std::string text;
        PlainTextLog log([&](std::string_view piece) { text += piece; });
        // The copying is handed to the run as a function and does not go through System, so
        // LayoutOnly could not notice it; it has to report the failure itself. Only the /quiet
        // call takes it.
        const auto copy_installer = [](const std::string&, const std::string&) -> std::optional<std::string> {
            ADD_FAILURE() << "an installer was copied";
            return std::nullopt;
        };

        const int code = quiet ? run_unattended(system, log, copy_installer, true) : check_unattended(system, log, true);

        EXPECT_EQ(code, exit_code::ended_early);
        EXPECT_EQ(text, why);
    }
}

}  // namespace
}  // namespace vexmoor::test
