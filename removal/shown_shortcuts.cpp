#include "removal/shown_shortcuts.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "platform/walk.h"
#include "removal/edge_footprint.h"
#include "removal/log_entry.h"
#include "removal/machine_environment.h"
#include "removal/shown_browser.h"
#include "removal/users.h"

namespace vexmoor {
namespace {

// A shortcut the shell writes for a program holds its target a few times over in a few KB; its
// ID list alone can hold no more than 64 KB. What is bigger is no program's shortcut.
constexpr std::size_t shortcut_size_limit = 256 * 1024;

// A place is walked this far at most: deeper than any Start Menu, more entries than any
// profile's places hold, and little time even where a user planted a tree.
constexpr WalkBounds place_bounds{16, 20000};

std::vector<std::string> steps_of(std::string_view relative)
{
    std::vector<std::string> steps;
    for (std::size_t at = 0; at <= relative.size();) {
        const auto end = std::min(relative.find('\\', at), relative.size());
        steps.emplace_back(relative.substr(at, end - at));
        at = end + 1;
    }
    return steps;
}

// What lies below folder, when path lies strictly inside it; nothing when it does not. Each step
// of it is then opened as itself in the one before: a "..", an empty step or a forward slash
// names no entry there and leads nowhere.
std::optional<std::string> inside(std::string_view path, std::string_view folder)
{
    const std::string prefix = std::string(folder) + "\\";
    if (path.size() <= prefix.size() || !same_ignoring_ascii_case(path.substr(0, prefix.size()), prefix))
        return std::nullopt;
    return std::string(path.substr(prefix.size()));
}

// The Desktops the reached hives' shell folders name, each by the name of the profile that holds
// it and its path below that profile: a hive's profile is the folder its SID's ProfileList entry
// names, which must be one of the profiles folder's; its Desktop, expanded with that profile as
// USERPROFILE and the machine's variables, must lie inside that profile.
Variables shell_folder_desktops(System& system, const Variables& machine)
{
    Variables desktops;
    for (const auto& hive : hives_reached(system)) {
        const auto image = system.registry_value("HKLM\\" + profile_list_key + "\\" + hive.sid, profile_image_path);
        const auto profile = image ? expand_environment_strings(*image, machine) : std::nullopt;
        // By its name in the profiles folder, which one deeper never matches.
        const auto name = profile ? inside(*profile, profiles_folder) : std::nullopt;
        if (!name)
            continue;
        Variables with_profile{{"USERPROFILE", *profile}};
        with_profile.insert(with_profile.end(), machine.begin(), machine.end());
        const auto desktop = system.registry_value(hive.root + "\\" + user_shell_folders_key, shell_folder_desktop);
        const auto expanded = desktop ? expand_environment_strings(*desktop, with_profile) : std::nullopt;
        if (const auto below = expanded ? inside(*expanded, *profile) : std::nullopt)
            desktops.emplace_back(*name, *below);
    }
    return desktops;
}

class ShortcutWalk {
public:
    ShortcutWalk(System& system, FileUse use, const std::function<void(HeldFile&, const std::string&)>& act)
        : system_(system), use_(use), act_(act), machine_(machine_variables(system))
    {
    }

    void walk()
    {
        // The name rules' own paths; the Start Menu's is all users'.
        taken_.push_back(start_menu_shortcut);
        const auto desktops = shell_folder_desktops(system_, machine_);
        const auto profiles = hold_from_root(system_, profiles_folder);
        std::vector<FolderEntry> entries;
        try {
            if (profiles)
                entries = profiles->entries();
        } catch (const RunError&) {
            // The files stage names a profiles folder it cannot list; the end state does too.
        }
        for (const auto& entry : entries) {
            if (entry.kind == EntryKind::folder)
                walk_profile(profiles->open_subfolder(entry.name, anyone), entry.name, desktops);
        }
        walk_place(hold_from_root(system_, all_users_start_menu_programs), all_users_start_menu_programs, true);
    }

private:
    static bool anyone(const std::string&) { return true; }

    void walk_profile(const std::shared_ptr<HeldFolder>& profile, const std::string& name, const Variables& desktops)
    {
        const std::string path = join_path(profiles_folder, name);
        // All users' Start Menu shortcut, and this profile's own.
        taken_.resize(1);
        for (const char* shortcut : desktop_shortcut_names)
            taken_.push_back(join_path(join_path(path, profile_desktop), shortcut));
        taken_.push_back(join_path(path, profile_taskbar_pin));
        // Each place from the profile down, each folder on the way opened as itself.
        struct Place {
            std::string below;
            bool with_subfolders;
        };
        std::vector<Place> places{{profile_desktop, false}, {profile_start_menu_programs, true},
                                  {profile_quick_launch, true}};
        for (const auto& [profile_name, desktop] : desktops) {
            if (same_ignoring_ascii_case(profile_name, name))
                places.push_back({desktop, false});
        }
        for (const auto& place : places)
            walk_place(hold_below(profile, steps_of(place.below)), join_path(path, place.below), place.with_subfolders);
    }

    void walk_place(const std::shared_ptr<HeldFolder>& place, const std::string& path, bool with_subfolders)
    {
        if (!place)
            return;
        const WalkBounds bounds{with_subfolders ? place_bounds.depth : 0, place_bounds.entries};
        walk_held_within(place, path, bounds, seen_, [&](HeldFolder& folder, const WalkedFolder& listing) {
            for (const auto& name : listing.files)
                judge(folder, join_path(listing.path, name), name);
        });
    }

    void judge(HeldFolder& folder, const std::string& path, const std::string& name)
    {
        if (!ascii_lower(name).ends_with(shortcut_suffix) ||
            std::ranges::any_of(taken_, [&](const std::string& taken) { return same_ignoring_ascii_case(taken, path); }))
            return;
        const auto shortcut = folder.open_file(name, use_);
        const auto bytes = shortcut ? shortcut->read(shortcut_size_limit) : std::nullopt;
        if (bytes && shortcut_starts_browser(*bytes, machine_))
            act_(*shortcut, path);
    }

    System& system_;
    FileUse use_;
    const std::function<void(HeldFile&, const std::string&)>& act_;
    Variables machine_;
    std::set<FolderId> seen_;
    std::vector<std::string> taken_;
};

}  // namespace

bool shortcut_starts_browser(std::string_view bytes, const Variables& machine)
{
    const auto target = read_shell_link(bytes);
    if (!target)
        return false;
    std::vector<std::string> paths;
    if (target->local_path)
        paths.push_back(*target->local_path);
    if (target->environment_path) {
        const auto expanded = expand_environment_strings(*target->environment_path, machine);
        if (!expanded)
            return false;
        paths.push_back(*expanded);
    }
    return !paths.empty() && std::ranges::all_of(paths, [](const std::string& path) { return names_browser_path(path); });
}

void for_each_browser_shortcut(System& system, FileUse use,
                               const std::function<void(HeldFile& shortcut, const std::string& path)>& act)
{
    ShortcutWalk(system, use, act).walk();
}

RunOutcome remove_browser_shortcuts(System& system, ProgressLog& log)
{
    RunOutcome outcome;
    if (system.exists(edge_install_marker))
        return outcome;
    for_each_browser_shortcut(system, FileUse::remove, [&](HeldFile& shortcut, const std::string& path) {
        switch (shortcut.remove()) {
        case Removal::removed:
            write_detail(log, "File: " + with_visible_escapes(path));
            break;
        case Removal::not_removed:
            report_not_removed(log, outcome, path);
            break;
        case Removal::passed_by:
            break;
        }
    });
    return outcome;
}

}  // namespace vexmoor
