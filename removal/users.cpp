#include "removal/users.h"

#include <algorithm>

#include "platform/text.h"
#include "removal/edge_footprint.h"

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

std::vector<ReachedUser> users_reached(System& system)
{
    const auto hives = system.loaded_hives();
    const auto classes_of = [&](const std::string& sid, const std::string& root) {
        const std::string own = sid + user_classes_hive_suffix;
        const auto loaded =
            std::ranges::find_if(hives, [&](const std::string& hive) { return same_ignoring_ascii_case(hive, own); });
        return loaded != hives.end() ? "HKU\\" + *loaded : root + "\\" + classes_key;
    };
    const std::string current = system.account_sid();
    std::vector<ReachedUser> users = {{current, "HKCU", classes_of(current, "HKCU"), true}};
    if (current == system_account) {
        for (const auto& hive : hives) {
            if (!is_a_users_hive(hive))
                continue;
            const std::string root = "HKU\\" + hive;
            users.push_back({hive, root, classes_of(hive, root), false});
        }
    }
    return users;
}

}  // namespace vexmoor
