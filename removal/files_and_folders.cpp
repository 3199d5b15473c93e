// What Edge leaves on disk: its data file, shortcuts, the executables it puts in the system
// folder, its folders under the system apps folder, its temp folder, and the browser's
// registry key once the browser itself is gone.
#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/text.h"
#include "platform/walk.h"
#include "removal/finding.h"
#include "removal/log_entry.h"
#include "removal/stages.h"
#include "removal/tools.h"

namespace vexmoor {
namespace {

// Any user can open what this stage removes and hold it without delete sharing (their own
// shortcuts, the data file, the Start Menu shortcut, the system executables), so no file that
// will not go ends the run: it is named in red and the run goes on, so that no user keeps the
// rest of the run from every PC. Read-only is cleared first.
void remove_users_file(System& system, ProgressLog& log, RunOutcome& outcome, const std::string& path)
{
    if (system.remove_users_file(path) == Removal::not_removed)
        report_not_removed(log, outcome, path);
}

// Profiles, their desktops and ProgramData are the users' to write: a profile or Desktop that is
// a link, or a shortcut name that is a folder or a link, is passed by as an absent one is; what
// is removed is a plain file reached through plain folders, never what a link leads to. A
// profiles folder that cannot be listed (a user's program may hold it sharing nothing) is named
// in red, and the rest of the stage goes on.
void remove_shortcuts(System& system, ProgressLog& log, RunOutcome& outcome)
{
    std::vector<std::string> shortcuts;
    try {
        shortcuts = desktop_shortcut_paths(system);
    } catch (const RunError& error) {
        report_not_looked_at(log, outcome, profiles_folder, error.what());
    }
    for (const auto& path : shortcuts)
        remove_users_file(system, log, outcome, path);
    switch (system.remove_users_file(start_menu_shortcut)) {
    case Removal::removed:
        write_detail(log, "File: " + start_menu_shortcut);
        break;
    case Removal::not_removed:
        report_not_removed(log, outcome, start_menu_shortcut);
        break;
    case Removal::passed_by:
        break;
    }
}

// Accounts by SID, never by name: a name read from the environment is whatever any process
// of the user set it to, and group names differ with Windows's language.
constexpr const char* administrators = "*S-1-5-32-544";

// A tool whose result does not matter: one that cannot even be started counts as one that failed.
std::uint32_t run_ignoring_start_failure(System& system, const ProcessRequest& request)
{
    try {
        return system.run(request).exit_status;
    } catch (const StartError&) {
        return 1;
    }
}

ProcessRequest quiet(ProcessRequest request)
{
    request.out = request.err = Stream::discard;
    return request;
}

void remove_system_executables(System& system, ProgressLog& log, RunOutcome& outcome)
{
    const std::string account = "*" + system.account_sid();
    for (const auto& entry : edge_system_executables(system)) {
        run_ignoring_start_failure(system, quiet(console_tool(system, {"takeown", "/f", entry.path})));
        run_ignoring_start_failure(
            system, quiet(console_tool(system, {"icacls", entry.path, "/inheritance:e", "/grant",
                                                account + ":(OI)(CI)F", "/T", "/C"})));
        write_detail(log, "File: " + entry.path);
        try {
            system.remove_file(entry.path);
        } catch (const RunError&) {
            report_not_removed(log, outcome, entry.path);
        }
    }
}

void remove_browser_key(System& system)
{
    if (system.exists(edge_install_marker))
        return;
    auto request = console_tool(system, {"reg", "delete", "HKLM\\" + browser_key, "/f"});
    request.out = Stream::discard;
    system.run(request);
}

// The folder's path never goes into a command line: the interpreter would expand %...% in it.
// Ownership is taken here rather than by takeown, whose /r asks a question whose answer
// letter differs with Windows's language; icacls gets the path as an argument, and /L, so that
// a link in the tree is granted as itself and what it leads to is never touched. Each step runs
// only after the one before succeeded, and the tree is then removed here without following
// any link inside it. A step that fails, or a tool that cannot be started, stops the chain as
// a failed one would under `&&`; it does not end the run.
void remove_system_app_folder(System& system, const std::string& path)
{
    try {
        system.take_ownership(path);
    } catch (const RunError&) {
        return;
    }
    const auto grant =
        console_tool(system, {"icacls", path, "/grant", std::string(administrators) + ":F", "/t", "/L"});
    if (run_ignoring_start_failure(system, grant) != 0)
        return;
    try {
        system.remove_tree(path);
    } catch (const RunError&) {
        // As with rd /s /q, what cannot be removed stays; the walk then goes into it.
    }
}

void remove_system_app_folders(System& system, ProgressLog& log)
{
    for_each_edge_system_app_folder(system, [&](const std::string& path) {
        write_detail(log, "Folder: " + path);
        remove_system_app_folder(system, path);
    });
}

void remove_temp_folder(System& system)
{
    auto rmdir = shell_command("rmdir /q /s \"" + microsoft_temp_folder + "\"");
    rmdir.out = rmdir.err = Stream::discard;
    system.run(rmdir);
}

}  // namespace

std::vector<std::string> desktop_shortcut_paths(System& system)
{
    std::vector<std::string> paths;
    for (const auto& profile : system.list_folder(profiles_folder)) {
        for (const char* shortcut : desktop_shortcut_names)
            paths.push_back(join_path(join_path(join_path(profiles_folder, profile.name), profile_desktop), shortcut));
    }
    return paths;
}

std::vector<ScannedEntry> edge_system_executables(System& system)
{
    auto entries = scan_folder(system, system_folder);
    std::erase_if(entries, [](const ScannedEntry& entry) {
        return !entry.name.starts_with(edge_name_prefix) || !entry.name.ends_with(system_executable_suffix);
    });
    return entries;
}

void for_each_edge_system_app_folder(System& system, const std::function<void(const std::string& path)>& act)
{
    walk_tree(system, system_apps_folder, [&](const WalkedFolder& folder) {
        for (const auto& name : folder.folders) {
            if (name.starts_with(system_app_folder_prefix))
                act(join_path(folder.path, name));
        }
    });
}

RunOutcome remove_files_and_folders(System& system, ProgressLog& log)
{
    RunOutcome outcome;
    remove_users_file(system, log, outcome, edge_data_file);
    remove_shortcuts(system, log, outcome);
    remove_system_executables(system, log, outcome);
    remove_browser_key(system);
    remove_system_app_folders(system, log);
    remove_temp_folder(system);
    return outcome;
}

}  // namespace vexmoor
