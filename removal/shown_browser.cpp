#include "removal/shown_browser.h"

#include <iterator>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/text.h"
#include "removal/edge_footprint.h"
#include "removal/leftovers.h"
#include "removal/log_entry.h"
#include "removal/tools.h"

namespace vexmoor {
namespace {

std::string_view program_of(std::string_view command)
{
    if (command.starts_with('"')) {
        const auto end = command.find('"', 1);
        return end == std::string_view::npos ? std::string_view() : command.substr(1, end - 1);
    }
    const std::string lower = ascii_lower(std::string(command));
    for (auto at = lower.find(".exe"); at != std::string::npos; at = lower.find(".exe", at + 1)) {
        const auto end = at + 4;
        if (end == lower.size() || lower[end] == ' ' || lower[end] == '\t')
            return command.substr(0, end);
    }
    return command;
}

std::string command_of(System& system, const std::string& key)
{
    return system.machine_value(key + "\\" + open_command, "").value_or("");
}

// "Software\Clients\StartMenuInternet\Microsoft Edge", or a key below it (its Capabilities).
bool names_start_menu_entry(const std::optional<std::string>& value)
{
    if (!value)
        return false;
    const std::string named = ascii_lower("Software\\" + start_menu_internet_entry);
    const std::string text = ascii_lower(trim(*value));
    return text == named || text.starts_with(named + "\\");
}

// As with the reg tool's deletes elsewhere: the end state tells what stayed.
void delete_quietly(System& system, const Registration& registration)
{
    try {
        if (registration.value)
            system.delete_registry_value(registration.key, *registration.value);
        else
            system.delete_registry_key(registration.key);
    } catch (const RunError&) {
    }
}

}  // namespace

bool names_browser_program(std::string_view command)
{
    const std::string trimmed = trim(command);
    return lies_below(program_of(trimmed), edge_folder);
}

bool names_browser_path(std::string_view path)
{
    return path.find('"') == std::string_view::npos && names_browser_program("\"" + std::string(path) + "\"");
}

std::vector<Registration> browser_registrations(System& system)
{
    std::vector<Registration> found;
    for (const auto& software : software_views) {
        // The browser's entry, then the value that names it: the value goes with a key that is
        // the browser's or gone, never while another program's key stands in its place.
        const std::string entry = software + "\\" + start_menu_internet_entry;
        const bool entry_is_browsers = names_browser_program(command_of(system, entry));
        if (entry_is_browsers)
            found.push_back({"HKLM\\" + entry, std::nullopt});
        const std::string registered = software + "\\" + registered_applications;
        if (names_start_menu_entry(system.machine_value(registered, registered_browser_value)) &&
            (entry_is_browsers || !machine_key_exists(system, entry)))
            found.push_back({"HKLM\\" + registered, registered_browser_value});
        const std::string app_path = software + "\\" + browser_app_path;
        if (names_browser_program(system.machine_value(app_path, "").value_or("")))
            found.push_back({"HKLM\\" + app_path, std::nullopt});
    }
    auto listed = installed_apps_and_classes(system);
    found.insert(found.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
    return found;
}

std::vector<std::string> browser_elevation_services(System& system)
{
    std::vector<std::string> services;
    const std::string prefix = ascii_lower(elevation_service_name);
    // Read as the service manager keeps them, CurrentControlSet being a link Windows itself makes.
    for (auto& name : system.machine_subkeys(services_key)) {
        if (!ascii_lower(name).starts_with(prefix))
            continue;
        const auto image = system.machine_value(services_key + "\\" + name, service_image_value);
        if (image && names_browser_program(*image))
            services.push_back(std::move(name));
    }
    return services;
}

std::vector<std::string> taskbar_pin_paths(System& system)
{
    std::vector<std::string> paths;
    for (const auto& profile : system.list_folder(profiles_folder))
        paths.push_back(join_path(join_path(profiles_folder, profile.name), profile_taskbar_pin));
    return paths;
}

RunOutcome remove_shown_browser(System& system, ProgressLog& log)
{
    RunOutcome outcome;
    if (system.exists(edge_install_marker))
        return outcome;
    // Decided before any goes: the value is judged by the key it names.
    const auto registrations = browser_registrations(system);
    for (const auto& service : browser_elevation_services(system)) {
        if (delete_service(system, service))
            write_detail(log, "Service: " + with_visible_escapes(service));
        delete_quietly(system, {"HKLM\\" + services_key + "\\" + service, std::nullopt});
    }
    for (const auto& registration : registrations)
        delete_quietly(system, registration);
    std::vector<std::string> pins;
    try {
        pins = taskbar_pin_paths(system);
    } catch (const RunError&) {
        // The files stage named the profiles folder it could not list already.
    }
    for (const auto& path : pins) {
        if (system.remove_users_file(path) == Removal::not_removed)
            report_not_removed(log, outcome, path);
    }
    return outcome;
}

}  // namespace vexmoor
