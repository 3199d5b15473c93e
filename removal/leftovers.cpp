// What Microsoft's uninstall leaves: the browser's folders, the engine versions in EdgeCore that
// nothing Edge Update serves may need, Edge Update once it serves nothing else, and the
// registrations that make Windows's list of apps and Edge Update believe the browser is still
// there.
#include "removal/leftovers.h"

#include <algorithm>
#include <cctype>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/text.h"
#include "removal/edge_installers.h"
#include "removal/log_entry.h"
#include "removal/stages.h"

namespace vexmoor {
namespace {

// {8-4-4-4-12 hex digits}: how Windows Installer names a product's record.
bool is_guid(const std::string& name)
{
    if (name.size() != 38 || name.front() != '{' || name.back() != '}')
        return false;
    for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        const char c = name[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string app_key(const char* registration, const char* app)
{
    return updater_key + "\\" + registration + "\\" + app;
}

bool is_folder(System& system, const std::string& path)
{
    return system.folder_id(path).has_value();
}

}  // namespace

bool is_updater_task(const std::string& name)
{
    const auto last = name.find_last_of('\\');
    const std::string_view own = last == std::string::npos ? std::string_view(name) : std::string_view(name).substr(last + 1);
    return own.starts_with(updater_task_prefix);
}

bool machine_key_exists(System& system, const std::string& subkey)
{
    const auto last = subkey.find_last_of('\\');
    if (last == std::string::npos)
        return false;
    const auto name = subkey.substr(last + 1);
    for (const auto& key : system.machine_subkeys(subkey.substr(0, last))) {
        if (same_ignoring_ascii_case(key, name))
            return true;
    }
    return false;
}

std::vector<std::string> edge_msi_product_codes(System& system)
{
    std::vector<std::string> codes;
    for (const auto& name : system.machine_subkeys(uninstall_key)) {
        const std::string record = uninstall_key + "\\" + name;
        if (is_guid(name) && system.machine_value(record, "DisplayName") == msi_display_name &&
            system.machine_value(record, "WindowsInstaller") == "1")
            codes.push_back(name);
    }
    return codes;
}

std::vector<std::string> edge_leftover_folders(System& system, const WhatStays& stays)
{
    std::vector<std::string> folders;
    const auto add = [&](const std::string& folder) {
        if (is_folder(system, folder))
            folders.push_back(folder);
    };
    add(edge_folder);
    if (!stays.engines_stay()) {
        if (!stays.webview_stays)
            add(edge_core_folder);
        else
            std::ranges::for_each(stays.unused_engines, add);
    }
    if (!stays.webview_stays)
        add(webview_product_folder);
    if (!stays.updater_stays())
        add(updater_folder);
    return folders;
}

std::vector<std::string> edge_leftover_keys(System& system, const WhatStays& stays)
{
    std::vector<std::string> keys;
    const auto add = [&](const std::string& key) {
        if (machine_key_exists(system, key))
            keys.push_back(key);
    };
    if (!stays.updater_stays()) {
        add(updater_key);
        add(updater_uninstall_entry);
    } else {
        // What Edge Update keeps serving stays registered; the browser, and a WebView that goes,
        // do not.
        for (const char* registration : updater_registrations) {
            add(app_key(registration, browser_app));
            if (!stays.webview_stays)
                add(app_key(registration, webview_app));
        }
    }
    add(browser_uninstall_entry);
    if (!stays.webview_stays)
        add(webview_uninstall_entry);
    for (const auto& code : edge_msi_product_codes(system))
        keys.push_back(uninstall_key + "\\" + code);
    return keys;
}

RunOutcome remove_leftovers(System& system, ProgressLog& log, const WhatStays& stays)
{
    RunOutcome outcome;
    if (system.exists(edge_install_marker))
        return outcome;
    // Both decided before anything goes.
    const auto folders = edge_leftover_folders(system, stays);
    const auto keys = edge_leftover_keys(system, stays);
    for (const auto& folder : folders) {
        write_detail(log, "Folder: " + with_visible_escapes(folder));
        const auto removal = system.remove_tree_counted(folder);
        outcome.bytes_freed += removal.bytes_freed;
        for (const auto& path : removal.not_removed)
            report_not_removed(log, outcome, path);
    }
    for (const auto& key : keys) {
        try {
            system.delete_machine_key(key);
        } catch (const RunError&) {
            // As with the reg tool's deletes elsewhere: the end state tells what stayed.
        }
    }
    return outcome;
}

}  // namespace vexmoor
