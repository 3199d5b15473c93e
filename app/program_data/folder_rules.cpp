#include "app/program_data/folder_rules.h"

#include <set>
#include <string>

#include "platform/text.h"
#include "removal/edge_installers.h"

namespace vexmoor {

bool is_trusted_owner(std::string_view sid)
{
    return sid == "S-1-5-32-544" || sid == "S-1-5-18";
}

bool is_resource_folder_name(std::string_view name)
{
    constexpr std::string_view prefix = "Vexmoor-";
    if (!name.starts_with(prefix))
        return false;
    name.remove_prefix(prefix.size());
    if (name.size() != 36)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

const char* note_name(Made what)
{
    switch (what) {
    case Made::legacy_folder:
        return "made-legacy-edge-folder";
    case Made::legacy_file:
        return "made-legacy-edge-file";
    }
    return "";
}

std::optional<Made> noted_in(std::string_view name)
{
    for (const Made what : {Made::legacy_folder, Made::legacy_file}) {
        if (same_ignoring_ascii_case(name, note_name(what)))
            return what;
    }
    return std::nullopt;
}

bool may_sweep(const LeftoverFolder& folder)
{
    if (!is_resource_folder_name(folder.name) || folder.shape != Shape::plain_folder ||
        !is_trusted_owner(folder.owner))
        return false;
    std::set<std::string> seen;
    for (const auto& entry : folder.entries) {
        // Windows matches names without regard to case: SETUP.EXE is the same file to it, and a
        // folder that holds both is one Windows never made.
        const std::string name = ascii_lower(entry.name);
        const bool copy = name == browser_installer_name || name == webview_installer_name;
        if ((!copy && !noted_in(name)) || entry.shape != Shape::plain_file || !seen.insert(name).second)
            return false;
    }
    return true;
}

}  // namespace vexmoor
