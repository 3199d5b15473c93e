// The stages of a run, in the order the run calls them.
#pragma once

#include <string>

#include "platform/system.h"
#include "removal/edge_footprint.h"
#include "removal/edge_installers.h"
#include "removal/made_record.h"
#include "removal/progress_log.h"
#include "removal/run_outcome.h"
#include "removal/what_stays.h"

namespace vexmoor {

// Browser (an MSI install through Windows Installer first), (when remove_webview) the WebView
// runtime, then the updater and its data unless it stays, through the Edge installers the PC
// holds; first of all, what runs that ended early made for the installers and made noted. Gives
// which uninstall failed, and what stays for the programs that share Edge's parts, decided
// after the WebView's turn, for the later stages.
struct UninstallOutcome {
    RunOutcome outcome;
    WhatStays stays;
};
UninstallOutcome uninstall_browser(System& system, ProgressLog& log, EdgeInstallers& installers, bool remove_webview,
                                   MadeRecord& made = nothing_recorded());

// Edge's store packages: end-of-life and deprovisioned keys, then removal for user and machine.
void remove_store_packages(System& system, ProgressLog& log);

// Active Setup entry, Run values, scheduled tasks, task files, update services and their keys;
// Edge Update's own tasks and services stay while it does. Gives the task files left.
RunOutcome remove_autostart_tasks_services(System& system, ProgressLog& log, const WhatStays& stays);

// Data file, shortcuts, system executables, browser key, system app folders, temp folder.
// Gives the files left.
RunOutcome remove_files_and_folders(System& system, ProgressLog& log);

}  // namespace vexmoor
