// What starts Edge again behind the user's back: its Active Setup entry, its Run values, its
// scheduled tasks and their files, and its two update services with their registry keys.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/csv_field.h"
#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/text.h"
#include "platform/walk.h"
#include "removal/finding.h"
#include "removal/leftovers.h"
#include "removal/log_entry.h"
#include "removal/stages.h"
#include "removal/tools.h"
#include "removal/users.h"

namespace vexmoor {
namespace {

void reg_delete(System& system, const std::string& key)
{
    system.run(console_tool(system, {"reg", "delete", key, "/f"}));
}

// The scheduler keeps each task as a file at the task's path below the task folder. The listing
// is printed in the ANSI code page, which carries a character it lacks as '?' or as its nearest
// look-alike: a fullwidth backslash as '\', a fullwidth full stop as '.', a fullwidth quote as
// '"'. A listed name is taken as a task's only when it is the path of a file the walk found
// there, so that such a name, which may be another task's path or climb into one, names nothing.
bool is_task_file_path(const std::vector<std::string>& paths, const std::string& name)
{
    return std::ranges::any_of(paths, [&](const std::string& path) { return same_ignoring_ascii_case(path, name); });
}

// Any failure here ends this block quietly; a missing Run key, the usual case, is none.
void remove_run_values(ProgressLog& log, const RunKey& reached)
{
    try {
        const auto key = reached.open();
        if (!key)
            return;
        for (const auto& name : edge_run_value_names(*key)) {
            write_detail(log, "Key: " + with_visible_escapes(name));
            key->delete_value(name);
        }
    } catch (const RunError&) {
    }
}

void remove_scheduled_tasks(System& system, ProgressLog& log, bool updater_kept)
{
    for (const auto& name : edge_task_names(system, task_file_paths(system))) {
        if (updater_kept && is_updater_task(name))
            continue;
        write_detail(log, "Task: " + with_visible_escapes(name));
        auto request = console_tool(system, {"schtasks", "/delete", "/tn", name, "/f"});
        request.out = request.err = Stream::discard;
        system.run(request);
    }
}

// Any user may make folders under the task folder and put what they like in them: each file goes
// through its own folder's held handle, never by a path a junction could be swapped into, and one
// that a user holds open is left with a red line rather than keeping every later step from running.
RunOutcome remove_task_files(System& system, ProgressLog& log, bool updater_kept)
{
    RunOutcome outcome;
    walk_held_tree(system, task_folder, [&](HeldFolder& folder, const WalkedFolder& listing) {
        for (const auto& file : listing.files) {
            if (is_edge_task_file(file, updater_kept) && folder.remove_file(file) == Removal::not_removed)
                report_not_removed(log, outcome, join_path(listing.path, file));
        }
    });
    return outcome;
}

void remove_services(System& system, ProgressLog& log)
{
    for (const char* name : edge_service_names) {
        if (delete_service(system, name))
            write_detail(log, std::string("Service: ") + name);
    }
    for (const char* name : edge_service_names)
        reg_delete(system, "HKLM\\" + services_key + "\\" + name);
}

}  // namespace

std::vector<RunKey> run_keys_reached(System& system)
{
    std::vector<RunKey> keys = {
        {"HKCU\\" + run_key, [&system] { return system.open_user_key(run_key); }}};
    // SYSTEM has no user of its own: every logged-on user's too.
    if (runs_as_system(system)) {
        for (const auto& user : logged_on_users(system)) {
            keys.push_back(
                {"HKU\\" + user + "\\" + run_key, [&system, user] { return system.open_hive_key(user, run_key); }});
        }
    }
    return keys;
}

std::vector<std::string> edge_run_value_names(OpenKey& key)
{
    std::vector<std::string> names;
    const auto count = key.value_count();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto name = key.value_name(i);
        if (name.starts_with(edge_name_prefix))
            names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> task_file_paths(System& system)
{
    std::vector<std::string> paths;
    const std::string_view top = task_folder;
    walk_held_tree(system, task_folder, [&](HeldFolder&, const WalkedFolder& listing) {
        const std::string below = listing.path.substr(top.size());
        for (const auto& file : listing.files)
            paths.push_back(below + "\\" + file);
    });
    return paths;
}

std::vector<std::string> edge_task_names(System& system, const std::vector<std::string>& task_files)
{
    auto request = console_tool(system, {"schtasks", "/query", "/fo", "csv"});
    request.out = request.err = Stream::capture;
    const auto listing = system.decode_ansi(system.run(request).out);
    if (!listing)
        throw RunError("the scheduled-task listing cannot be read in the ANSI code page");

    std::vector<std::string> names;
    const auto lines = split_lines(trim(*listing));
    const auto header = lines.empty() ? std::nullopt : quoted_csv_fields(lines.front());
    if (!header)
        return names;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // A task's name is whatever its creator chose, and the code page may have turned some of
        // its characters into quotes and commas: a line that is not one task's fields is not read.
        const auto fields = quoted_csv_fields(lines[i]);
        if (!fields || fields->size() != header->size())
            continue;
        const std::string& name = fields->front();
        if (name.find(edge_name_prefix) != std::string::npos && is_task_file_path(task_files, name))
            names.push_back(name);
    }
    return names;
}

RunOutcome remove_autostart_tasks_services(System& system, ProgressLog& log, const WhatStays& stays)
{
    reg_delete(system, "HKLM\\" + active_setup_key);
    for (const auto& reached : run_keys_reached(system))
        remove_run_values(log, reached);
    const bool updater_kept = stays.updater_stays();
    remove_scheduled_tasks(system, log, updater_kept);
    const RunOutcome outcome = remove_task_files(system, log, updater_kept);
    if (updater_kept)
        write_detail(log, stays.updater_kept_line());
    else
        remove_services(system, log);
    return outcome;
}

bool is_edge_task_file(const std::string& name, bool updater_kept)
{
    return name.starts_with(edge_name_prefix) && !(updater_kept && is_updater_task(name));
}

}  // namespace vexmoor
