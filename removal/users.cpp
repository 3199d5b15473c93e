#include "removal/users.h"

#include "platform/text.h"

namespace vexmoor {

bool runs_as_system(System& system)
{
    return system.account_sid() == system_account;
}

namespace {

// Windows's own accounts, and each user's classes hive beside their own; every other hive is a
// user's, local (S-1-5-21-...) or signed in with Microsoft Entra ID (S-1-12-1-...), the usual
// case on PCs that Intune manages.
bool is_a_users_hive(const std::string& hive)
{
    const std::string name = ascii_lower(hive);
    return name != ".default" && name != "s-1-5-18" && name != "s-1-5-19" && name != "s-1-5-20" &&
           !name.ends_with("_classes");
}

}  // namespace

std::vector<std::string> logged_on_users(System& system)
{
    std::vector<std::string> users;
    for (auto& hive : system.loaded_hives()) {
        if (is_a_users_hive(hive))
            users.push_back(std::move(hive));
    }
    return users;
}

}  // namespace vexmoor
