// The process token: its account's SID and its privileges.
#include "platform/win32/account.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

#include "platform/run_error.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

UniqueHandle open_own_token(DWORD access)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), access, &token))
        throw RunError("cannot open this program's access token: " + error_text(GetLastError()));
    return UniqueHandle(token);
}

}  // namespace

std::string account_sid()
{
    const UniqueHandle token = open_own_token(TOKEN_QUERY);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        throw RunError("cannot read the account of this program's token: " + error_text(GetLastError()));
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        throw RunError("cannot write this program's account SID as text: " + error_text(GetLastError()));
    std::string sid = narrow(text);
    LocalFree(text);
    return sid;
}

void enable_privilege(const wchar_t* name)
{
    const UniqueHandle token = open_own_token(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid))
        throw RunError("cannot look up the privilege " + narrow(name) + ": " + error_text(GetLastError()));
    // Succeeds even when the token lacks the privilege; only the last error tells.
    if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr) ||
        GetLastError() == ERROR_NOT_ALL_ASSIGNED)
        throw RunError("cannot turn on the privilege " + narrow(name) + ": " + error_text(GetLastError()));
}

}  // namespace vexmoor::win32
