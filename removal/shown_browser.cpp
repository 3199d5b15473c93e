#include "removal/shown_browser.h"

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
            system.delete_machine_value(registration.key, *registration.value);
        else
            system.delete_machine_key(registration.key);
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
            found.push_back({entry, std::nullopt});
        const std::string registered = software + "\\" + registered_applications;
        if (names_start_menu_entry(system.machine_value(registered, registered_browser_value)) &&
            (entry_is_browsers || !machine_key_exists(system, entry)))
            found.push_back({registered, registered_browser_value});
        const std::string app_path = software + "\\" + browser_app_path;
        if (names_browser_program(system.machine_value(app_path, "").value_or("")))
            found.push_back({app_path, std::nullopt});
    }
    for (const char* program_id : browser_program_ids) {
        const std::string key = classes_key + "\\" + program_id;
        if (names_browser_program(command_of(system, key)))
            found.push_back({key, std::nullopt});
    }
    return found;
}

bool browser_elevation_service_left(System& system)
{
    const auto image = system.machine_value(services_key + "\\" + elevation_service_name, service_image_value);
    return image && names_browser_program(*image);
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
    if (browser_elevation_service_left(system)) {
        if (delete_service(system, elevation_service_name))
            write_detail(log, std::string("Service: ") + elevation_service_name);
        delete_quietly(system, {services_key + "\\" + elevation_service_name, std::nullopt});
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
