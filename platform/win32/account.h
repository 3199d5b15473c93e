// Who this process runs as, and the well-known accounts it hands rights to, by SID.
#pragma once

#include <string>

namespace vexmoor::win32 {

// The SID of the account in this process's token, as text ("S-1-5-21-...").
std::string account_sid();

// Turns on a privilege the token holds but has off (SeTakeOwnershipPrivilege and the like);
// throws when the token lacks it.
void enable_privilege(const wchar_t* name);

}  // namespace vexmoor::win32
