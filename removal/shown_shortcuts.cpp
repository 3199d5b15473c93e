#include "removal/shown_shortcuts.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/environment_strings.h"
#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "platform/walk.h"
#include "removal/edge_footprint.h"
#include "removal/log_entry.h"
#include "removal/shown_browser.h"
#include "removal/users.h"

namespace vexmoor {
namespace {

// A shortcut the shell writes for a program holds its target a few times over, in a few KB: its
// ID list alone can hold no more than 64 KB. What is bigger is no shortcut of a program's.
constexpr std::size_t shortcut_size_limit = 256 * 1024;

// A place is walked this far at most: deeper than any Start Menu, more entries than any
// profile's places hold, and little time even when a user planted a tree there.
constexpr WalkBounds place_bounds{16, 20000};

using Steps = std::vector<std::string>;

Steps steps_of(std::string_view relative)
{
    Steps steps;
    for (std::size_t at = 0; at <= relative.size();) {
        const auto end = std::min(relative.find('\\', at), relative.size());
        steps.emplace_back(relative.substr(at, end - at));
        at = end + 1;
    }
    return steps;
}

// A place below a profile (or below the drive's root), walked with its subfolders or not.
struct Place {
    Steps steps;
    bool with_subfolders;
};

// path lies strictly inside folder, by plain steps: none empty, "." or "..", no forward slash.
// The steps below folder; nothing when it does not.
std::optional<Steps> steps_inside(std::string_view path, std::string_view folder)
{
    const std::string prefix = std::string(folder) + "\\";
    if (path.size() <= prefix.size() || !same_ignoring_ascii_case(path.substr(0, prefix.size()), prefix) ||
        path.find('/') != std::string_view::npos)
        return std::nullopt;
    Steps steps = steps_of(path.substr(prefix.size()));
    if (std::ranges::any_of(steps, [](const std::string& step) { return step.empty() || step == "." || step == ".."; }))
        return std::nullopt;
    return steps;
}

// The Desktops the reached hives' shell folders name, each as steps below the profile that
// holds it, by the profile's name (lower case): a hive's profile is the folder its SID's
// ProfileList entry names, which must be one of the profiles folder's; its Desktop, expanded
// with that profile as USERPROFILE and the machine's variables, must lie inside that profile.
std::multimap<std::string, Steps> shell_folder_desktops(System& system, const MachineEnvironment& environment)
{
    std::multimap<std::string, Steps> desktops;
    for (const auto& hive : hives_reached(system)) {
        const auto image = system.registry_value("HKLM\\" + profile_list_key + "\\" + hive.sid, profile_image_path);
        const auto profile = image ? expand_environment_strings(*image, environment.lookup()) : std::nullopt;
        const auto below_profiles = profile ? steps_inside(*profile, profiles_folder) : std::nullopt;
        if (!below_profiles || below_profiles->size() != 1)
            continue;
        const auto desktop = system.registry_value(hive.root + "\\" + user_shell_folders_key, shell_folder_desktop);
        const auto expanded =
            desktop ? expand_environment_strings(*desktop, environment.lookup({{"USERPROFILE", *profile}})) : std::nullopt;
        if (const auto steps = expanded ? steps_inside(*expanded, *profile) : std::nullopt)
            desktops.emplace(ascii_lower(below_profiles->front()), *steps);
    }
    return desktops;
}

class ShortcutWalk {
public:
    ShortcutWalk(System& system, FileUse use, const std::function<void(HeldFile&, const std::string&)>& act)
        : system_(system), use_(use), act_(act), environment_(system)
    {
    }

    void walk()
    {
        // The name rules' own paths; the Start Menu's is all users'.
        taken_.insert(ascii_lower(start_menu_shortcut));
        const auto desktops = shell_folder_desktops(system_, environment_);
        if (const auto profiles = hold_from_root(system_, profiles_folder))
            walk_profiles(profiles, desktops);
        walk_place(hold_from_root(system_, all_users_start_menu_programs), all_users_start_menu_programs, true);
    }

private:
    void walk_profiles(const std::shared_ptr<HeldFolder>& profiles, const std::multimap<std::string, Steps>& desktops)
    {
        std::vector<FolderEntry> entries;
        try {
            entries = profiles->entries();
        } catch (const RunError&) {
            return;  // the files stage names the profiles folder; the end state does too
        }
        for (const auto& entry : entries) {
            if (entry.kind != EntryKind::folder)
                continue;
            const std::string profile_path = join_path(profiles_folder, entry.name);
            for (const char* name : desktop_shortcut_names)
                taken_.insert(ascii_lower(join_path(join_path(profile_path, profile_desktop), name)));
            taken_.insert(ascii_lower(join_path(profile_path, profile_taskbar_pin)));

            std::vector<Place> places{{{profile_desktop}, false},
                                      {steps_of(profile_start_menu_programs), true},
                                      {steps_of(profile_quick_launch), true}};
            const auto [first, last] = desktops.equal_range(ascii_lower(entry.name));
            for (auto at = first; at != last; ++at)
                places.push_back({at->second, false});
            // Each folder on the way opened, and listed, once for all the places below it.
            std::map<std::string, Opened> opened{
                {"", {profiles->open_subfolder(entry.name, [](const std::string&) { return true; }), false}}};
            for (const auto& place : places) {
                std::string path = profile_path;
                std::string key;
                Opened* folder = &opened[""];
                for (const auto& step : place.steps) {
                    path = join_path(path, step);
                    key += "\\" + ascii_lower(step);
                    Opened& below = opened[key];
                    if (!below.folder && folder->folder && (folder->listed || list(*folder)))
                        below.folder = folder->folder->open_subfolder(step, [](const std::string&) { return true; });
                    folder = &below;
                }
                walk_place(folder->folder, path, place.with_subfolders);
            }
        }
    }

    // A folder on the way to a place, and whether it was listed, which opening below it needs.
    struct Opened {
        std::shared_ptr<HeldFolder> folder;
        bool listed = false;
    };

    static bool list(Opened& opened)
    {
        try {
            opened.folder->entries();
        } catch (const RunError&) {
            return false;
        }
        return opened.listed = true;
    }

    void walk_place(const std::shared_ptr<HeldFolder>& place, const std::string& path, bool with_subfolders)
    {
        if (!place)
            return;
        const WalkBounds bounds{with_subfolders ? place_bounds.depth : 0, place_bounds.entries};
        walk_held_within(place, path, bounds, seen_, [&](HeldFolder& folder, const WalkedFolder& listing) {
            for (const auto& name : listing.files) {
                if (ascii_lower(name).ends_with(shortcut_suffix))
                    judge(folder, join_path(listing.path, name), name);
            }
        });
    }

    void judge(HeldFolder& folder, const std::string& path, const std::string& name)
    {
        if (taken_.contains(ascii_lower(path)))
            return;
        const auto shortcut = folder.open_file(name, use_);
        const auto bytes = shortcut ? shortcut->read(shortcut_size_limit) : std::nullopt;
        if (bytes && shortcut_starts_browser(*bytes, environment_))
            act_(*shortcut, path);
    }

    System& system_;
    FileUse use_;
    const std::function<void(HeldFile&, const std::string&)>& act_;
    MachineEnvironment environment_;
    std::set<FolderId> seen_;
    std::set<std::string> taken_;  // lower case
};

}  // namespace

bool shortcut_starts_browser(std::string_view bytes, const MachineEnvironment& environment)
{
    const auto target = read_shell_link(bytes);
    if (!target)
        return false;
    std::vector<std::string> paths;
    if (target->local_path)
        paths.push_back(*target->local_path);
    if (target->environment_path) {
        const auto expanded = expand_environment_strings(*target->environment_path, environment.lookup());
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
