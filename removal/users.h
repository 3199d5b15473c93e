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

// A user whose hive the run reaches: the account it runs as, and as SYSTEM, which has no user of
// its own, every logged-on user too.
struct ReachedUser {
    std::string sid;
    // Where the log names the user's keys from: "HKCU" for the account the run runs as, else
    // "HKU\<sid>".
    std::string root;
    // The user's Software\Classes, as it can be read: Windows keeps it in a hive of its own,
    // HKU\<sid>_Classes, and the user's Software\Classes is a registry link to that, which no open
    // of the run goes through. Where no such hive is loaded, <root>\SOFTWARE\Classes itself.
    std::string classes;
    bool is_current = false;
};
std::vector<ReachedUser> users_reached(System& system);

}  // namespace vexmoor
