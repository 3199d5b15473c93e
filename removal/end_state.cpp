#include "removal/end_state.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/text.h"
#include "platform/walk.h"
#include "removal/finding.h"
#include "removal/firewall_rules.h"
#include "removal/leftovers.h"
#include "removal/log_entry.h"
#include "removal/shown_browser.h"
#include "removal/shown_shortcuts.h"
#include "removal/stages.h"

namespace vexmoor {
namespace {

// A leftover folder holding no more files than this has them named one by one: after a run, that
// is the file some program held.
constexpr std::size_t files_named_at_most = 3;

// A service is there while the service manager keeps its key, and gone with it; reading the
// key starts no child and cannot disturb a service.
std::vector<std::string> services_left(System& system)
{
    std::vector<std::string> left;
    const auto services = system.machine_subkeys(services_key);
    for (const char* name : edge_service_names) {
        for (const auto& service : services) {
            if (same_ignoring_ascii_case(service, name)) {
                left.push_back(service);
                break;
            }
        }
    }
    return left;
}

// Edge's task files among the task folder's (task_file_paths), by their full paths, as the run
// finds them by name; Edge Update's own among them.
std::vector<std::string> edge_task_files(const std::vector<std::string>& task_files)
{
    std::vector<std::string> files;
    for (const auto& below : task_files) {
        if (is_edge_task_file(below.substr(below.find_last_of('\\') + 1), false))
            files.push_back(task_folder + below);
    }
    return files;
}

// Edge's tasks, by their listed names and their files, each looked for once per look.
struct EdgeTasks {
    std::vector<std::string> names;
    std::vector<std::string> files;
};

// The task file is that of a listed task, whose own line names it.
bool names_listed_task(const EdgeTasks& tasks, const std::string& path)
{
    return std::ranges::any_of(tasks.names,
                               [&](const std::string& name) { return same_ignoring_ascii_case(task_folder + name, path); });
}

// The files below folder when there are few; none when there are more.
std::vector<std::string> few_files_in(System& system, const std::string& folder)
{
    struct TooMany {};
    std::vector<std::string> files;
    try {
        walk_tree(system, folder, [&](const WalkedFolder& walked) {
            for (const auto& file : walked.files) {
                files.push_back(join_path(walked.path, file));
                if (files.size() > files_named_at_most)
                    throw TooMany{};
            }
        });
    } catch (const TooMany&) {
        return {};
    }
    return files;
}

constexpr const char* for_the_webview = "the WebView stays";
constexpr const char* for_other_programs = "Edge Update serves other programs";

// What stays on purpose for the programs that share Edge's parts, those that are there now.
std::vector<Kept> kept_on_purpose(System& system, const WhatStays& stays, bool webview_counts, const EdgeTasks& tasks)
{
    std::vector<Kept> kept;
    const auto keep = [&](const char* what, const std::string& name, const char* why) {
        kept.push_back({what, with_visible_escapes(name), why});
    };
    if (stays.webview_stays && !webview_counts && system.folder_id(webview_product_folder))
        keep("Folder", webview_product_folder, for_the_webview);
    const bool engines_kept_whole = !stays.other_programs.empty();
    if (system.folder_id(edge_core_folder) && stays.unlisted.empty() && (engines_kept_whole || stays.webview_stays))
        keep("Folder", edge_core_folder, engines_kept_whole ? for_other_programs : for_the_webview);
    if (!stays.updater_stays())
        return kept;
    // The log's own reason: the WebView's line stands where it stays.
    const char* why = stays.webview_stays ? for_the_webview : for_other_programs;
    for (const auto& folder : {updater_folder, updater_data_folder}) {
        if (system.folder_id(folder))
            keep("Folder", folder, why);
    }
    for (const auto& name : services_left(system))
        keep("Service", name, why);
    for (const auto& name : tasks.names) {
        if (is_updater_task(name))
            keep("Task", name, why);
    }
    for (const auto& path : tasks.files) {
        if (is_updater_task(path) && !names_listed_task(tasks, path))
            keep("File", path, why);
    }
    if (machine_key_exists(system, updater_key))
        keep("Key", "HKLM\\" + updater_key, why);
    return kept;
}

}  // namespace

EndState edge_left(System& system, bool webview_counts)
{
    std::vector<Leftover> left;
    std::vector<NotLookedAt> not_looked_at;
    const auto add = [&](const char* what, const std::string& name) {
        left.push_back({what, with_visible_escapes(name)});
    };
    // One look decides what stays, for every rule below alike.
    const WhatStays stays = decide_what_stays(system);
    for (const std::string* file : {&edge_install_marker, &edge_browser_exe}) {
        if (system.exists(*file))
            add("Browser", *file);
    }
    if (webview_counts && system.exists(edge_webview_folder))
        add("WebView", edge_webview_folder);
    // What stays for the programs Edge Update serves is no leftover, whether or not the run was
    // to remove the WebView: one whose uninstall failed keeps its updater as a kept one does.
    const bool updater_kept = stays.updater_stays();
    if (!updater_kept && system.exists(updater_data_folder))
        add("Folder", updater_data_folder);
    for (const auto& name : edge_package_names(system))
        add("Store package", name);
    if (machine_key_exists(system, active_setup_key))
        add("Key", "HKLM\\" + active_setup_key);
    // The run passes by a Run key that it cannot open or read, silently; the look says so.
    for (const auto& reached : run_keys_reached(system)) {
        try {
            if (const auto key = reached.open()) {
                for (const auto& name : edge_run_value_names(*key))
                    add("Run value", reached.shown + "\\" + name);
            }
        } catch (const RunError& error) {
            not_looked_at.push_back({with_visible_escapes(reached.shown), with_visible_escapes(error.what())});
        }
    }
    // One walk of the task files serves both.
    const auto task_files = task_file_paths(system);
    const EdgeTasks tasks{edge_task_names(system, task_files), edge_task_files(task_files)};
    for (const auto& name : tasks.names) {
        if (!(updater_kept && is_updater_task(name)))
            add("Task", name);
    }
    // A task's own file is named by the task's line.
    for (const auto& path : tasks.files) {
        if (!(updater_kept && is_updater_task(path)) && !names_listed_task(tasks, path))
            add("File", path);
    }
    if (!updater_kept) {
        for (const auto& name : services_left(system))
            add("Service", name);
    }
    if (system.is_plain_file(edge_data_file))
        add("File", edge_data_file);
    // A user's program may hold the profiles folder sharing nothing: the rest is still looked at.
    try {
        for (const auto& path : desktop_shortcut_paths(system)) {
            if (system.is_plain_file(path))
                add("Shortcut", path);
        }
        // What Windows shows of the browser in each profile: its taskbar pin.
        for (const auto& path : taskbar_pin_paths(system)) {
            if (system.is_plain_file(path))
                add("Shortcut", path);
        }
    } catch (const RunError& error) {
        not_looked_at.push_back({profiles_folder, with_visible_escapes(error.what())});
    }
    if (system.is_plain_file(start_menu_shortcut))
        add("Shortcut", start_menu_shortcut);
    // Every other shortcut a user sees, by what it starts.
    for_each_browser_shortcut(system, FileUse::look, [&](HeldFile&, const std::string& path) { add("Shortcut", path); });
    for (const auto& entry : edge_system_executables(system))
        add("File", entry.path);
    for_each_edge_system_app_folder(system, [&](const std::string& path) { add("Folder", path); });
    if (machine_key_exists(system, browser_key))
        add("Key", "HKLM\\" + browser_key);
    // What Windows shows of the browser: the run takes it once the marker is gone.
    for (const auto& service : browser_elevation_services(system))
        add("Service", service);
    for (const auto& registration : browser_registrations(system)) {
        if (registration.value)
            add("Value", registration.key + "\\" + *registration.value);
        else
            add("Key", registration.key);
    }
    for (const auto& rule : gone_programs_firewall_rules(system))
        add("Rule", rule.name);
    for (const auto& unlisted : stays.unlisted)
        not_looked_at.push_back({with_visible_escapes(unlisted.path), with_visible_escapes(unlisted.why)});
    auto kept = kept_on_purpose(system, stays, webview_counts, tasks);
    // The run takes these once the browser is gone; before, the browser's line says it all.
    if (system.exists(edge_install_marker))
        return {std::move(left), std::move(not_looked_at), std::move(kept), stays};
    for (const auto& folder : edge_leftover_folders(system, stays)) {
        add("Folder", folder);
        // The data file, named above already, may be the one the Edge folder still holds.
        for (const auto& file : few_files_in(system, folder)) {
            if (std::ranges::find(left, Leftover{"File", with_visible_escapes(file)}) == left.end())
                add("File", file);
        }
    }
    for (const auto& key : edge_leftover_keys(system, stays))
        add("Key", "HKLM\\" + key);
    return {std::move(left), std::move(not_looked_at), std::move(kept), stays};
}

std::uint64_t edge_left_on_disk(System& system, const WhatStays& stays)
{
    return system.freeable_size(edge_leftover_folders(system, stays));
}

std::string disk_space(std::uint64_t bytes)
{
    // In whole numbers, rounded to the last digit shown: no floating-point formatting in the exe.
    const auto fixed = [](std::uint64_t units, std::uint64_t unit, int decimals) {
        std::uint64_t scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        const std::uint64_t scaled = (units * scale + unit / 2) / unit;
        std::string fraction = std::to_string(scaled % scale);
        fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
        return std::to_string(scaled / scale) + "." + fraction;
    };
    constexpr std::uint64_t mb = 1024 * 1024;
    if (bytes < 1024 * mb)
        return fixed(bytes, mb, 1) + " MB";
    return fixed(bytes / 1024, mb, 2) + " GB";
}

void write_space_freed(ProgressLog& log, std::uint64_t bytes)
{
    write(log, 0, "Disk space freed: " + disk_space(bytes), 1);
}

void write_space_left(ProgressLog& log, std::uint64_t bytes)
{
    write(log, 0, "Disk space Edge's folders take: " + disk_space(bytes), 1);
}

void write_end_state(ProgressLog& log, const EndState& found)
{
    if (found.left.empty()) {
        write(log, 0,
              found.not_looked_at.empty() ? "Nothing of Edge is left on this PC."
                                          : "Nothing of Edge is left in the places looked at.",
              1);
    } else {
        write(log, 0, "Left on this PC:", 1);
        for (const auto& item : found.left)
            write(log, 0, " " + item.what + ": " + item.name, 1);
    }
    if (!found.kept.empty()) {
        write(log, 0, "Kept:", 1);
        for (const auto& item : found.kept)
            write(log, 0, " " + item.what + ": " + item.name + " (" + item.why + ")", 1);
    }
    if (found.not_looked_at.empty())
        return;
    write(log, 0, "Not looked at:", 1);
    for (const auto& place : found.not_looked_at)
        write(log, 0, " " + place.place + ": " + place.why, 1);
}

}  // namespace vexmoor
