/*
 * Judges an owner by exact comparison of its SID text, first with a fixed list, then with the
 * run's own account.
 */
#include "platform/owners.h"

namespace vexmoor {

bool is_windows_owner(std::string_view sid)
{
    constexpr std::string_view windows_owners[] = {
        "S-1-5-18",      // SYSTEM
        "S-1-5-32-544",  // Administrators
        "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",  // TrustedInstaller
    };
    for (const auto owner : windows_owners) {
        if (sid == owner)
            return true;
    }
    return false;
}

bool is_trusted_owner_for_run(std::string_view sid, std::string_view run_account)
{
    // Without the empty check, an owner that could not be read would match an empty run_account.
    return is_windows_owner(sid) || (!sid.empty() && sid == run_account);
}

}  // namespace vexmoor
