#include "removal/what_stays.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/text.h"
#include "removal/edge_footprint.h"

namespace vexmoor {
namespace {

// The folder's entries; nothing, and the folder named in unlisted, when it is there and cannot be
// listed. A folder that is not there has nothing to tell.
std::vector<FolderEntry> list_or_note(System& system, const std::string& folder, std::vector<UnlistedFolder>& unlisted)
{
    if (!system.exists(folder))
        return {};
    try {
        return system.list_folder(folder);
    } catch (const RunError& error) {
        unlisted.push_back({folder, error.what()});
        return {};
    }
}

bool is_edge_app(const std::string& app)
{
    return same_ignoring_ascii_case(app, browser_app) || same_ignoring_ascii_case(app, webview_app) ||
           same_ignoring_ascii_case(app, updater_app);
}

}  // namespace

std::string WhatStays::updater_kept_line() const
{
    return webview_stays ? "Updater kept for WebView" : "Updater kept for other programs";
}

WhatStays decide_what_stays(System& system)
{
    WhatStays stays;
    stays.webview_stays = system.exists(edge_webview_folder);
    std::string webview_registration;
    for (const auto& app : system.machine_subkeys(updater_clients_key)) {
        if (same_ignoring_ascii_case(app, webview_app))
            webview_registration = app;
        else if (!is_edge_app(app))
            stays.other_programs.push_back(app);
    }
    // The versions a WebView that stays runs: each version folder of its own, and the one Edge
    // Update has on record for it, which names the engine it runs from EdgeCore.
    std::vector<Version> in_use;
    if (stays.webview_stays) {
        for (const auto& entry : list_or_note(system, edge_webview_folder, stays.unlisted)) {
            if (const auto version = parse_version(entry.name); version && entry.kind != EntryKind::file)
                in_use.push_back(*version);
        }
        const auto pv = webview_registration.empty()
                            ? std::nullopt
                            : system.machine_value(updater_clients_key + "\\" + webview_registration, updater_version_value);
        if (const auto version = pv ? parse_version(*pv) : std::nullopt)
            in_use.push_back(*version);
    }
    const auto engines = list_or_note(system, edge_core_folder, stays.unlisted);
    if (stays.webview_stays) {
        for (const auto& entry : engines) {
            const auto version = parse_version(entry.name);
            if (entry.kind == EntryKind::folder && version && std::ranges::find(in_use, *version) == in_use.end())
                stays.unused_engines.push_back(join_path(edge_core_folder, entry.name));
        }
    }
    return stays;
}

}  // namespace vexmoor
