#include "removal/installed_apps_and_classes.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "platform/paths.h"
#include "platform/text.h"
#include "removal/edge_footprint.h"
#include "removal/shown_browser.h"
#include "removal/users.h"

namespace vexmoor {
namespace {

// Of the names below a key, those the look judges: no more than the bound, and none that holds
// a NUL, which no Windows call that takes a path can be handed (a user can make such a key in
// their own hive).
std::vector<std::string> judged(std::vector<std::string> names)
{
    if (names.size() > registry_keys_judged_at_most)
        names.resize(registry_keys_judged_at_most);
    std::erase_if(names, [](const std::string& name) { return name.find('\0') != std::string::npos; });
    return names;
}

bool starts_browser(System& system, const std::string& key, const char* value)
{
    return names_browser_program(system.registry_value(key, value).value_or(""));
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
    // The browser's own goes with what Microsoft's uninstall leaves (leftovers.h), decided there.
    const std::string browsers = "HKLM\\" + browser_uninstall_entry;
    for (const auto& name : judged(system.registry_subkeys(key))) {
        std::string entry = join_path(key, name);
        if (!same_ignoring_ascii_case(entry, browsers) && starts_browser(system, entry, uninstall_command_value))
            found.push_back({std::move(entry), std::nullopt});
    }
}

// What a Classes holds under a name: no key, one the run leaves, or one it takes.
enum class Holds : std::size_t { nothing, staying, going };

// One Classes as the look found it: each name at its top in lower case, with what it holds there;
// the file types as spelled; and whether the bound left names unseen, which may hold anything.
struct Classes {
    std::string key;
    std::map<std::string, Holds> names;
    std::vector<std::string> file_types;
    bool complete = true;

    Holds holds(const std::string& lower_name) const
    {
        const auto at = names.find(lower_name);
        if (at == names.end())
            return complete ? Holds::nothing : Holds::staying;
        return at->second;
    }
};

// Edge names its program IDs MSEdge..., a user's and a web app's too. A web app's own protocol
// is a web+ scheme, one only the web's protocol handlers use; any other scheme it may take (mailto,
// irc) is one Windows or another program may define too, and stays.
Classes look_at_classes(System& system, const std::string& key, std::vector<Registration>& found)
{
    auto names = system.registry_subkeys(key);
    Classes classes{key, {}, {}, names.size() <= registry_keys_judged_at_most};
    const std::string edge_prefix = ascii_lower(edge_program_id_prefix);
    for (auto& name : judged(std::move(names))) {
        std::string lower = ascii_lower(name);
        Holds holds = Holds::staying;
        const bool edge_named = lower.starts_with(edge_prefix);
        if (name.starts_with('.')) {
            classes.file_types.push_back(name);
        } else if (edge_named || lower.starts_with(web_scheme_prefix)) {
            std::string program_id = join_path(key, name);
            const std::string command = system.registry_value(join_path(program_id, open_command), "").value_or("");
            if (names_browser_program(command) && (edge_named || carries_switch(command, web_app_switch))) {
                found.push_back({std::move(program_id), std::nullopt});
                holds = Holds::going;
            }
        }
        classes.names.emplace(std::move(lower), holds);
    }
    std::string application = join_path(key, browser_application);
    if (starts_browser(system, join_path(application, open_command), ""))
        found.push_back({std::move(application), std::nullopt});
    return classes;
}

// machine: HKLM's Classes, for a user's, whose file types name program IDs of either; nothing for
// HKLM's own. A value goes where it names one of Edge's that no key of its name stays for.
void add_open_with_residue(System& system, const Classes& classes, const Classes* machine,
                           std::vector<Registration>& found)
{
    for (const auto& type : classes.file_types) {
        const std::string key = join_path(join_path(classes.key, type), open_with_program_ids);
        for (auto& value : system.registry_value_names(key)) {
            const std::string name = ascii_lower(value);
            const Holds here = classes.holds(name);
            const Holds there = machine ? machine->holds(name) : Holds::nothing;
            if ((is_browser_program_id(name) || here == Holds::going || there == Holds::going) &&
                here != Holds::staying && there != Holds::staying)
                found.push_back({key, std::move(value)});
        }
    }
}

}  // namespace

std::vector<Registration> installed_apps_and_classes(System& system)
{
    std::vector<Registration> found;
    // The users whose hives the run reaches, as the Run values are reached.
    const auto reached = hives_reached(system);
    for (const auto& key : {installed_apps_key, uninstall_key})
        add_installed_apps(system, "HKLM\\" + key, found);
    for (const auto& hive : reached)
        add_installed_apps(system, join_path(hive.root, installed_apps_key), found);
    const Classes machine = look_at_classes(system, "HKLM\\" + classes_key, found);
    add_open_with_residue(system, machine, nullptr, found);
    const auto hives = system.loaded_hives();
    for (const auto& hive : reached) {
        // Windows keeps a user's Classes in a hive of its own, and their Software\Classes is a
        // registry link to it, which no open of the run goes through; where none is loaded (Wine
        // has none), their Software\Classes is the key itself.
        const std::string own = hive.sid + user_classes_hive_suffix;
        const auto loaded =
            std::ranges::find_if(hives, [&](const std::string& hive) { return same_ignoring_ascii_case(hive, own); });
        const std::string classes = loaded != hives.end() ? "HKU\\" + *loaded : join_path(hive.root, classes_key);
        add_open_with_residue(system, look_at_classes(system, classes, found), &machine, found);
    }
    return found;
}

}  // namespace vexmoor
