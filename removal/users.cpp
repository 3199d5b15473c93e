#include "removal/users.h"

namespace vexmoor {

bool runs_as_system(System& system)
{
    return system.account_sid() == system_account;
}

std::vector<std::string> logged_on_users(System& system)
{
    std::vector<std::string> users;
    for (auto& hive : system.loaded_hives()) {
        if (hive.starts_with("S-1-5-21-") && !hive.ends_with("_Classes"))
            users.push_back(std::move(hive));
    }
    return users;
}

}  // namespace vexmoor
