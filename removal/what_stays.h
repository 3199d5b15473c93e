// What of Edge stays for the programs that share it, decided from one look at the PC right
// after the WebView's turn, and read alike by the updater's uninstall, the tasks and services,
// the leftovers and the end state. Edge Update and the engine store are not the browser's alone:
// Edge Update serves the WebView, the other Edge channels and app IDs Microsoft does not
// document, and EdgeCore's version folders hold what those programs run from.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"
#include "removal/edge_installers.h"

namespace vexmoor {

// A folder that is there but could not be listed, and Windows's own text for why.
struct UnlistedFolder {
    std::string path;
    std::string why;
    bool operator==(const UnlistedFolder&) const = default;
};

struct WhatStays {
    // The WebView's application folder is there (kept, or its uninstall failed).
    bool webview_stays = false;
    // The app IDs under Edge Update's Clients other than the browser's, the updater's own and
    // the WebView's, as the registry spells them. An ID the run does not know counts: it may
    // belong to anything Microsoft serves this way. Files alone count for nothing.
    std::vector<std::string> other_programs;
    // EdgeCore or the WebView's folder, there but not listable: which engine versions are in
    // use cannot be told, so none of EdgeCore goes.
    std::vector<UnlistedFolder> unlisted;
    // While the WebView stays alone: EdgeCore's version folders no WebView version runs from,
    // the only part of EdgeCore that goes.
    std::vector<std::string> unused_engines;

    // Edge Update stays whole: its uninstall, data folder, services, update tasks and task
    // files, folder and key.
    bool updater_stays() const { return webview_stays || !other_programs.empty(); }
    // Nothing of EdgeCore goes.
    bool engines_stay() const { return !other_programs.empty() || !unlisted.empty(); }
    // The detail line written where the updater services' lines would stand, when it stays.
    std::string updater_kept_line() const;
};

WhatStays decide_what_stays(System& system);

}  // namespace vexmoor
