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

// A privilege the token holds (SeTakeOwnershipPrivilege and the like), on for as long as this
// lives; the state it had before comes back when it goes. Each is on only around the calls
// that need it: left on, it would stand behind every later open and every later run of the
// window. Throws RunError when the token lacks it.
class EnabledPrivilege {
public:
    explicit EnabledPrivilege(const wchar_t* name);
    EnabledPrivilege(const EnabledPrivilege&) = delete;
    EnabledPrivilege& operator=(const EnabledPrivilege&) = delete;
    ~EnabledPrivilege();

private:
    UniqueHandle token_;
    TOKEN_PRIVILEGES previous_{};  // no privilege in it when it was on already
};

}  // namespace vexmoor::win32
