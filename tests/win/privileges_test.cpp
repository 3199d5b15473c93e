// The restore, backup and take-ownership privileges, on only around the calls that need them.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "platform/win32/account.h"
#include "platform/win32/files.h"
#include "platform/win32/unicode.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

LUID privilege_id(const wchar_t* name)
{
    LUID id{};
    EXPECT_TRUE(LookupPrivilegeValueW(nullptr, name, &id));
    return id;
}

bool is_on(const wchar_t* name)
{
    const auto token = win32::own_token(TOKEN_QUERY);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    EXPECT_TRUE(GetTokenInformation(token.get(), TokenPrivileges, buffer.data(), size, &size));
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    const LUID id = privilege_id(name);
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const auto& privilege = privileges->Privileges[i];
        if (privilege.Luid.LowPart == id.LowPart && privilege.Luid.HighPart == id.HighPart)
            return privilege.Attributes & SE_PRIVILEGE_ENABLED;
    }
    ADD_FAILURE() << "the token lacks " << win32::narrow(name);
    return false;
}

void set_on(const wchar_t* name, bool on)
{
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid = privilege_id(name);
    privileges.Privileges[0].Attributes = on ? SE_PRIVILEGE_ENABLED : 0;
    ASSERT_TRUE(AdjustTokenPrivileges(win32::own_token(TOKEN_ADJUST_PRIVILEGES).get(), FALSE, &privileges, 0,
                                      nullptr, nullptr));
}

const wchar_t* const privileges[] = {SE_TAKE_OWNERSHIP_NAME, SE_BACKUP_NAME, SE_RESTORE_NAME};

// Left on, a privilege would stand behind every later open of the process, and every later run
// of the window. Each is as it was after the call that turned it on, off or on, also when the
// call failed.
TEST(Privileges, AreAsTheyWereAfterTheCallsThatTurnThemOn)
{
    const Scratch scratch;
    const std::string tree = scratch.folder("Microsoft.MicrosoftEdge.Stable_8wekyb3d8bbwe");
    scratch.file("Microsoft.MicrosoftEdge.Stable_8wekyb3d8bbwe\\inner\\msedge.dll");
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "on before" : "off before");
        for (const auto* name : privileges)
            set_on(name, before);

        {
            const win32::EnabledPrivilege restore(SE_RESTORE_NAME);
            EXPECT_TRUE(is_on(SE_RESTORE_NAME));
        }
        EXPECT_NO_THROW(win32::take_ownership_tree(tree));
        EXPECT_THROW(win32::take_ownership_tree(scratch.path() + "\\missing"), RunError);

        for (const auto* name : privileges)
            EXPECT_EQ(is_on(name), before) << win32::narrow(name);
    }
    for (const auto* name : privileges)
        set_on(name, false);
}

}  // namespace
}  // namespace vexmoor::test
