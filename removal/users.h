// Whom the run acts for. A deployment tool starts the program as SYSTEM, which has no user of
// its own: then the users are those logged on, whose hives Windows has loaded.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

namespace vexmoor {

inline constexpr const char* system_account = "S-1-5-18";

bool runs_as_system(System& system);

// The SIDs of the users logged on now: each hive under HKEY_USERS but Windows's own accounts'
// (.DEFAULT, S-1-5-18, -19, -20) and the users' _Classes companions. A signed-off user's hive is not loaded, and nothing here loads it.
std::vector<std::string> logged_on_users(System& system);

}  // namespace vexmoor
