// Who this process runs as, and the well-known accounts it hands rights to, by SID.
#pragma once

#include <string>

#include "platform/win32/handles.h"

namespace vexmoor::win32 {

// This process's access token, opened for `access`; throws when it cannot be opened.
UniqueHandle own_token(DWORD access);

// The SID of the account in this process's token, as text ("S-1-5-21-...").
std::string account_sid();

// The name Windows gives the account in this process's token, and the domain (or machine)
// that holds it: "alice" and "CONTOSO", "SYSTEM" and "NT AUTHORITY".
struct AccountName {
    std::wstring name;
    std::wstring domain;
};
AccountName account_name();

// Turns on a privilege the token holds but has off (SeTakeOwnershipPrivilege and the like);
// throws when the token lacks it.
void enable_privilege(const wchar_t* name);

}  // namespace vexmoor::win32
