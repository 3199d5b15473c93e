#include "removal/installed_apps_and_classes.h"

#include <set>
#include <string_view>

#include "platform/run_error.h"
#include "platform/text.h"
#include "removal/edge_footprint.h"
#include "removal/shown_browser.h"
#include "removal/users.h"

namespace vexmoor {
namespace {

// The names below key, no more than the bound; complete says whether that was all of them. A
// key that cannot be opened lists nothing.
struct Listing {
    std::vector<std::string> names;
    bool complete = true;
};

Listing bounded_subkeys(System& system, const std::string& key)
{
    Listing listing{system.registry_subkeys(key)};
    if (listing.names.size() > registry_keys_judged_at_most) {
        listing.names.resize(registry_keys_judged_at_most);
        listing.complete = false;
    }
    return listing;
}

// A value of a key a user may have named with what Windows cannot be handed (a NUL): read as not
// there.
std::string value_text(System& system, const std::string& key, const std::string& name)
{
    try {
        return system.registry_value(key, name).value_or("");
    } catch (const RunError&) {
        return {};
    }
}

std::vector<std::string> value_names(System& system, const std::string& key)
{
    try {
        return system.registry_value_names(key);
    } catch (const RunError&) {
        return {};
    }
}

// The switch stands as an argument of its own, after white space.
bool carries_switch(std::string_view command, std::string_view name)
{
    for (auto at = command.find(name); at != std::string_view::npos; at = command.find(name, at + 1)) {
        if (at > 0 && (command[at - 1] == ' ' || command[at - 1] == '\t'))
            return true;
    }
    return false;
}

// The browser's own program IDs, and a user's with its suffix ("MSEdgeHTM.ABCDEFGHIJ"), in lower
// case: Open with's values may name them after Microsoft's uninstall took their keys.
bool is_browser_program_id(const std::string& lower_name)
{
    for (const char* id : browser_program_ids) {
        const std::string own = ascii_lower(id);
        if (lower_name == own || lower_name.starts_with(own + "."))
            return true;
    }
    return false;
}

void add_installed_apps(System& system, const std::string& key, std::vector<Registration>& found)
{
    // The browser's own entry goes with what Microsoft's uninstall leaves (leftovers.h), decided there.
    const std::string browsers = "HKLM\\" + browser_uninstall_entry;
    for (const auto& name : bounded_subkeys(system, key).names) {
        const std::string entry = key + "\\" + name;
        if (!same_ignoring_ascii_case(entry, browsers) &&
            names_browser_program(value_text(system, entry, uninstall_command_value)))
            found.push_back({entry, std::nullopt});
    }
}

// One Classes as the look found it: every name at its top, in lower case, and those that go.
struct Classes {
    std::string key;
    bool complete = true;
    std::set<std::string> names;
    std::set<std::string> going;
    std::vector<std::string> file_types;
};

// machine: HKLM's Classes, looked at first, for a user's; nothing for HKLM's own.
Classes look_at_classes(System& system, const std::string& key, const Classes* machine,
                        std::vector<Registration>& found)
{
    auto [names, complete] = bounded_subkeys(system, key);
    Classes classes{key, complete, {}, {}, {}};
    // Windows and the programs define their keys in HKLM's Classes: a web app's own name is one
    // that none has there. Where HKLM's could not be read whole, no name is taken as a web app's.
    const bool names_told_apart = machine && machine->complete && !machine->names.empty();
    const std::string edge_prefix = ascii_lower(edge_program_id_prefix);
    for (auto& name : names) {
        std::string lower = ascii_lower(name);
        if (name.starts_with('.')) {
            classes.file_types.push_back(std::move(name));
        } else {
            const bool edge_named = lower.starts_with(edge_prefix);
            const bool nobody_elses = names_told_apart && !machine->names.contains(lower);
            if (edge_named || nobody_elses) {
                const std::string program_id = key + "\\" + name;
                const std::string command = value_text(system, program_id + "\\" + open_command, "");
                if (names_browser_program(command) && (edge_named || carries_switch(command, web_app_switch))) {
                    found.push_back({program_id, std::nullopt});
                    classes.going.insert(lower);
                }
            }
        }
        classes.names.insert(std::move(lower));
    }
    const std::string application = key + "\\" + browser_application;
    if (names_browser_program(value_text(system, application + "\\" + open_command, "")))
        found.push_back({application, std::nullopt});
    return classes;
}

// machine as for look_at_classes: a user's file types name program IDs of either Classes.
void add_open_with_residue(System& system, const Classes& classes, const Classes* machine,
                           std::vector<Registration>& found)
{
    const auto goes = [](const Classes* in, const std::string& name) { return in && in->going.contains(name); };
    // A key of that name that the run leaves, or one the look did not see, past the bound.
    const auto stays = [](const Classes* in, const std::string& name) {
        if (!in)
            return false;
        return in->names.contains(name) ? !in->going.contains(name) : !in->complete;
    };
    for (const auto& type : classes.file_types) {
        const std::string key = classes.key + "\\" + type + "\\" + open_with_program_ids;
        for (const auto& value : value_names(system, key)) {
            const std::string name = ascii_lower(value);
            const bool edges = goes(&classes, name) || goes(machine, name) || is_browser_program_id(name);
            if (edges && !stays(&classes, name) && !stays(machine, name))
                found.push_back({key, value});
        }
    }
}

}  // namespace

std::vector<Registration> installed_apps_and_classes(System& system)
{
    std::vector<Registration> found;
    const auto users = users_reached(system);
    for (const auto& key : {installed_apps_key, uninstall_key})
        add_installed_apps(system, "HKLM\\" + key, found);
    for (const auto& user : users)
        add_installed_apps(system, user.root + "\\" + installed_apps_key, found);
    const Classes machine = look_at_classes(system, "HKLM\\" + classes_key, nullptr, found);
    std::vector<Classes> users_classes;
    for (const auto& user : users)
        users_classes.push_back(look_at_classes(system, user.classes, &machine, found));
    add_open_with_residue(system, machine, nullptr, found);
    for (const auto& classes : users_classes)
        add_open_with_residue(system, classes, &machine, found);
    return found;
}

}  // namespace vexmoor
