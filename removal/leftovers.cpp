// What Microsoft's uninstall leaves: the browser's folders, the engine versions in EdgeCore that
// no WebView uses, Edge Update once nothing needs it, and the registrations that make Windows's
// list of apps and Edge Update believe the browser is still there.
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

// Every folder below EdgeWebView\Application named as a version, and the version Edge Update
// has on record for it (pv): an engine the runtime runs from EdgeCore is named by the latter.
std::vector<Version> webview_versions(System& system)
{
    std::vector<Version> versions;
    try {
        for (const auto& entry : system.list_folder(edge_webview_folder)) {
            if (const auto version = parse_version(entry.name); version && entry.kind != EntryKind::file)
                versions.push_back(*version);
        }
    } catch (const RunError&) {
    }
    if (const auto pv = system.machine_value(app_key("Clients", webview_app), updater_version_value)) {
        if (const auto version = parse_version(*pv))
            versions.push_back(*version);
    }
    return versions;
}

// The version folders of EdgeCore no WebView uses; Optimized and the like are the WebView's
// too while it stays.
std::vector<std::string> unused_engine_folders(System& system)
{
    std::vector<std::string> folders;
    std::vector<FolderEntry> entries;
    try {
        entries = system.list_folder(edge_core_folder);
    } catch (const RunError&) {
        return folders;
    }
    const auto used = webview_versions(system);
    for (const auto& entry : entries) {
        const auto version = parse_version(entry.name);
        if (entry.kind == EntryKind::folder && version && std::find(used.begin(), used.end(), *version) == used.end())
            folders.push_back(join_path(edge_core_folder, entry.name));
    }
    return folders;
}

// Edge Update serves more than Edge in 2026: any product of its but the browser, the WebView
// and itself keeps it, with its key.
bool updater_serves_only_edge(System& system)
{
    for (const auto& app : system.machine_subkeys(updater_clients_key)) {
        if (!same_ignoring_ascii_case(app, browser_app) && !same_ignoring_ascii_case(app, webview_app) && !same_ignoring_ascii_case(app, updater_app))
            return false;
    }
    return true;
}

bool is_folder(System& system, const std::string& path)
{
    return system.folder_id(path).has_value();
}

}  // namespace

bool updater_kept_for_webview(System& system)
{
    return system.exists(edge_webview_folder);
}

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

std::vector<std::string> edge_leftover_folders(System& system)
{
    std::vector<std::string> folders;
    const bool webview_gone = !updater_kept_for_webview(system);
    if (is_folder(system, edge_folder))
        folders.push_back(edge_folder);
    if (webview_gone) {
        if (is_folder(system, edge_core_folder))
            folders.push_back(edge_core_folder);
        if (is_folder(system, webview_product_folder))
            folders.push_back(webview_product_folder);
        if (is_folder(system, updater_folder) && updater_serves_only_edge(system))
            folders.push_back(updater_folder);
    } else {
        for (auto& folder : unused_engine_folders(system))
            folders.push_back(std::move(folder));
    }
    return folders;
}

std::vector<std::string> edge_leftover_keys(System& system)
{
    std::vector<std::string> keys;
    const auto add = [&](const std::string& key) {
        if (machine_key_exists(system, key))
            keys.push_back(key);
    };
    const bool webview_gone = !updater_kept_for_webview(system);
    if (webview_gone && updater_serves_only_edge(system)) {
        add(updater_key);
    } else {
        for (const char* registration : updater_registrations) {
            add(app_key(registration, browser_app));
            if (webview_gone)
                add(app_key(registration, webview_app));
        }
    }
    add(browser_uninstall_entry);
    if (webview_gone)
        add(webview_uninstall_entry);
    for (const auto& code : edge_msi_product_codes(system))
        keys.push_back(uninstall_key + "\\" + code);
    return keys;
}

RunOutcome remove_leftovers(System& system, ProgressLog& log)
{
    RunOutcome outcome;
    if (system.exists(edge_install_marker))
        return outcome;
    // Both decided before anything goes, from one look at the PC.
    const auto folders = edge_leftover_folders(system);
    const auto keys = edge_leftover_keys(system);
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
