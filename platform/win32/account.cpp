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

// The token's TOKEN_USER, whose SID points into the same buffer.
std::vector<unsigned char> token_user()
{
    const UniqueHandle token = own_token(TOKEN_QUERY);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        throw_error({"cannot read the account of this program's token"}, GetLastError());
    return buffer;
}

PSID user_sid(std::vector<unsigned char>& user)
{
    return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

}  // namespace

UniqueHandle own_token(DWORD access)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), access, &token))
        throw_error({"cannot open this program's access token"}, GetLastError());
    return UniqueHandle(token);
}

std::string account_sid()
{
    auto user = token_user();
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(user_sid(user), &text))
        throw_error({"cannot write this program's account SID as text"}, GetLastError());
    std::string sid = narrow(text);
    LocalFree(text);
    return sid;
}

AccountName account_name()
{
    auto user = token_user();
    DWORD name_size = 0;
    DWORD domain_size = 0;
    SID_NAME_USE use{};
    LookupAccountSidW(nullptr, user_sid(user), nullptr, &name_size, nullptr, &domain_size, &use);
    // On success the sizes come back without the terminator; the buffers held it.
    AccountName account{std::wstring(name_size, L'\0'), std::wstring(domain_size, L'\0')};
    if (name_size == 0 || !LookupAccountSidW(nullptr, user_sid(user), account.name.data(), &name_size,
                                             account.domain.data(), &domain_size, &use))
        throw_error({"cannot look up the account of this program's token"}, GetLastError());
    account.name.resize(name_size);
    account.domain.resize(domain_size);
    return account;
}

EnabledPrivilege::EnabledPrivilege(const wchar_t* name) : token_(own_token(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY))
{
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) {
        const DWORD error = GetLastError();
        throw_error({"cannot look up the privilege ", narrow(name)}, error);
    }
    // Succeeds even when the token lacks the privilege; only the last error tells. The state
    // before comes back for the privilege only when this call changed it.
    DWORD size = 0;
    if (!AdjustTokenPrivileges(token_.get(), FALSE, &privileges, sizeof(previous_), &previous_, &size) ||
        GetLastError() == ERROR_NOT_ALL_ASSIGNED) {
        const DWORD error = GetLastError();
        throw_error({"cannot turn on the privilege ", narrow(name)}, error);
    }
}

EnabledPrivilege::~EnabledPrivilege()
{
    if (previous_.PrivilegeCount > 0)
        AdjustTokenPrivileges(token_.get(), FALSE, &previous_, 0, nullptr, nullptr);
}

}  // namespace vexmoor::win32
