// Who may have made what the run acts on in places a standard user writes: the owner, as SID
// text read through the handle acted on. No Windows here.
#pragma once

#include <string_view>

namespace vexmoor {

// SYSTEM, Administrators or TrustedInstaller: accounts only Windows and administrators act as,
// so nothing they own was made by a standard user, who can give nothing they make these owners.
bool is_windows_owner(std::string_view sid);

// A Windows owner, or the account the run itself runs as (run_account, from its token). That
// account is an administrator or SYSTEM, never the standard user who plants things; and it is
// what Wine reports as every file's owner. Empty (an owner that could not be read) never counts.
bool is_trusted_owner_for_run(std::string_view sid, std::string_view run_account);

}  // namespace vexmoor
