// The environment children start with, against a real child under Wine, and the block's rules.
#include <windows.h>
#include <userenv.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/child_environment.h"
#include "platform/win32/environment.h"
#include "platform/win32/process.h"
#include "platform/win32/unicode.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

using win32::narrow;
using win32::widen;

// Variables set in this test process for one test, as a user's HKCU\Environment would set
// them in the elevated program's own; each is put back as it was when the test ends.
class PlantedVariables {
public:
    explicit PlantedVariables(std::vector<std::pair<std::string, std::string>> planted)
    {
        for (const auto& [name, value] : planted) {
            saved_.emplace_back(name, win32::environment_variable(name));
            SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
        }
    }
    PlantedVariables(const PlantedVariables&) = delete;
    PlantedVariables& operator=(const PlantedVariables&) = delete;
    ~PlantedVariables()
    {
        for (const auto& [name, value] : saved_)
            SetEnvironmentVariableW(widen(name).c_str(), value ? widen(*value).c_str() : nullptr);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

bool same_text(const std::string& a, const std::string& b)
{
    return CompareStringOrdinal(widen(a).c_str(), -1, widen(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// A child's printed environment, its names compared as Windows compares them.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::string& printed)
    {
        std::size_t at = 0;
        while (at < printed.size()) {
            const std::size_t end = printed.find('\n', at);
            entries_.push_back(printed.substr(at, end - at));
            at = end == std::string::npos ? printed.size() : end + 1;
        }
    }

    std::optional<std::string> operator[](const std::string& name) const
    {
        for (const auto& entry : entries_) {
            const std::size_t equals = entry.find('=', 1);
            if (equals != std::string::npos && same_text(entry.substr(0, equals), name))
                return entry.substr(equals + 1);
        }
        return std::nullopt;
    }

private:
    std::vector<std::string> entries_;
};

std::string windows_folder()
{
    wchar_t buffer[MAX_PATH];
    return narrow(std::wstring_view(buffer, GetSystemWindowsDirectoryW(buffer, MAX_PATH)));
}

std::string own_user_name()
{
    wchar_t buffer[256];
    DWORD size = 256;
    EXPECT_TRUE(GetUserNameW(buffer, &size));
    return narrow(buffer);
}

std::string own_profile_folder()
{
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    wchar_t buffer[MAX_PATH];
    DWORD size = MAX_PATH;
    EXPECT_TRUE(GetUserProfileDirectoryW(token, buffer, &size));
    CloseHandle(token);
    return narrow(buffer);
}

ChildEnvironment started_child_environment()
{
    ProcessRequest request;
    request.argv = {helper("print_environment")};
    request.out = Stream::capture;
    const auto result = win32::run_process(request);
    EXPECT_EQ(result.exit_status, 0u);
    return ChildEnvironment(result.out);
}

// What the user keeps in HKCU\Environment lands in our own environment. A .NET profiler named
// there would load into every PowerShell we start, and a module path of theirs would let their
// own Appx module answer our package commands, all elevated.
TEST(ChildEnvironment, HoldsTheMachinesAndTheTokensVariablesNeverTheUsersOwn)
{
    const PlantedVariables planted({
        {"COR_ENABLE_PROFILING", "1"},
        {"COR_PROFILER", "{5A1E7F3C-0B6D-4C2A-9E8F-1D2C3B4A5968}"},
        {"COR_PROFILER_PATH", R"(C:\Users\mallory\profiler.dll)"},
        {"PSModulePath", R"(C:\Users\mallory\Documents\WindowsPowerShell\Modules)"},
        {"USERNAME", "mallory"},
        {"TEMP", R"(C:\Users\mallory\Temp)"},
    });

    const ChildEnvironment child = started_child_environment();

    for (const char* name : {"COR_ENABLE_PROFILING", "COR_PROFILER", "COR_PROFILER_PATH"})
        EXPECT_EQ(child[name], std::nullopt) << name;
    EXPECT_EQ(child["PSModulePath"], windows_folder() + R"(\System32\WindowsPowerShell\v1.0\Modules)");
    EXPECT_EQ(child["USERNAME"], own_user_name());
    const std::string profile = own_profile_folder();
    EXPECT_EQ(child["USERPROFILE"], profile);
    EXPECT_EQ(child["APPDATA"], profile + R"(\AppData\Roaming)");
    EXPECT_EQ(child["LOCALAPPDATA"], profile + R"(\AppData\Local)");
    EXPECT_EQ(child["TEMP"], profile + R"(\AppData\Local\Temp)");
    EXPECT_EQ(child["TMP"], profile + R"(\AppData\Local\Temp)");
    EXPECT_TRUE(child["USERDOMAIN"].has_value());
    const auto system_root = child["SystemRoot"];
    EXPECT_TRUE(system_root && same_text(*system_root, windows_folder())) << system_root.value_or("(not set)");
}

TEST(ChildEnvironment, BlockIsMergedByNameWithoutRegardToCaseAndSortedByName)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::wstring block;
        std::vector<win32::EnvironmentSetting> settings;
        std::wstring merged;
    };
    const Case cases[] = {
        {"a setting replaces the entry in another letter case", L"Path=a\0Zeta=z\0\0"s, {{L"PATH", L"b"}},
         L"PATH=b\0Zeta=z\0\0"s},
        {"a later setting replaces an earlier one", L"\0"s, {{L"tmp", L"1"}, {L"TMP", L"2"}}, L"TMP=2\0\0"s},
        {"added entries take their place by name, letter case aside", L"b=1\0D=2\0\0"s, {{L"C", L"3"}, {L"a", L"4"}},
         L"a=4\0b=1\0C=3\0D=2\0\0"s},
        // By the whole entry, "A!=1" would go first: '!' sorts before '='.
        {"a name that is the start of another goes first", L"A!=1\0A=2\0\0"s, {}, L"A=2\0A!=1\0\0"s},
        {"per-drive folders sort by their drive", L"b=1\0=D:=D:\\\0=C:=C:\\x\0\0"s, {},
         L"=C:=C:\\x\0=D:=D:\\\0b=1\0\0"s},
        {"an empty block still ends in two NULs", L"\0"s, {}, L"\0\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(win32::merged_environment(c.block.c_str(), c.settings), c.merged);
    }
}

}  // namespace
}  // namespace vexmoor::test
