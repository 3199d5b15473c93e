#include "removal/end_state.h"

#include "platform/run_error.h"
#include "platform/text.h"
#include "removal/finding.h"
#include "removal/log_entry.h"
#include "removal/stages.h"

namespace vexmoor {
namespace {

// Beside the marker, the browser itself: an installer that ended part-way can leave either.
constexpr const char* edge_browser_exe = R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)";
constexpr const char* services_key = R"(SYSTEM\CurrentControlSet\Services)";

// A service is there while the service manager keeps its key, and gone with it; reading the
// key starts no child and cannot disturb a service.
std::vector<std::string> services_left(System& system)
{
    std::vector<std::string> left;
    const auto services = system.machine_subkeys(services_key);
    for (const char* name : edge_service_names) {
        for (const auto& service : services) {
            if (ascii_lower(service) == name) {
                left.push_back(service);
                break;
            }
        }
    }
    return left;
}

}  // namespace

EndState edge_left(System& system, bool webview_counts)
{
    std::vector<Leftover> left;
    std::vector<NotLookedAt> not_looked_at;
    const auto add = [&](const char* what, const std::string& name) {
        left.push_back({what, with_visible_escapes(name)});
    };
    for (const char* file : {edge_install_marker, edge_browser_exe}) {
        if (system.exists(file))
            add("Browser", file);
    }
    if (webview_counts && system.exists(edge_webview_folder))
        add("WebView", edge_webview_folder);
    for (const auto& name : edge_package_names(system))
        add("Store package", name);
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
    for (const auto& name : edge_task_names(system))
        add("Task", name);
    for (const auto& name : services_left(system))
        add("Service", name);
    for (const auto& path : desktop_shortcut_paths(system)) {
        if (system.is_plain_file(path))
            add("Shortcut", path);
    }
    if (system.is_plain_file(start_menu_shortcut))
        add("Shortcut", start_menu_shortcut);
    for (const auto& entry : edge_system_executables(system))
        add("File", entry.path);
    for_each_edge_system_app_folder(system, [&](const std::string& path) { add("Folder", path); });
    return {std::move(left), std::move(not_looked_at)};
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
    if (found.not_looked_at.empty())
        return;
    write(log, 0, "Not looked at:", 1);
    for (const auto& place : found.not_looked_at)
        write(log, 0, " " + place.place + ": " + place.why, 1);
}

}  // namespace vexmoor
