// What Microsoft's uninstall leaves of Edge under Program Files (x86)\Microsoft and in the
// registry, less what stays for the programs that share it (what_stays.h): the rules the run
// removes by and the end state looks by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system.h"
#include "removal/edge_footprint.h"
#include "removal/progress_log.h"
#include "removal/run_outcome.h"
#include "removal/what_stays.h"

namespace vexmoor {

// A scheduled task's name (its path in the task listing, or a task file's name) that is one of
// Edge Update's own update tasks.
bool is_updater_task(const std::string& name);

// The folders the run removes once the browser is gone, those that are there now: the Edge
// folder; of EdgeCore, while nothing keeps all of it, every version folder no WebView that stays
// runs from (all of it once the WebView is gone); the WebView's own folder once it is gone;
// EdgeUpdate unless it stays.
std::vector<std::string> edge_leftover_folders(System& system, const WhatStays& stays);

// The registry keys (under HKEY_LOCAL_MACHINE) removed alike, those that are there now: the
// browser's Edge Update registrations and uninstall entries, an MSI record, and the WebView's
// once it is gone; all of Edge Update's key and its uninstall entry unless it stays.
std::vector<std::string> edge_leftover_keys(System& system, const WhatStays& stays);

// The product codes of Edge installed from Microsoft's MSI, as Windows Installer keeps them
// under the 32-bit view's Uninstall key.
std::vector<std::string> edge_msi_product_codes(System& system);

// Whether HKEY_LOCAL_MACHINE\subkey is there.
bool machine_key_exists(System& system, const std::string& subkey);

// Once the browser's marker is gone: removes every leftover folder, one " Folder: {path}" line
// each, a red " Not removed: {path}" for each file that stays, then every leftover key. Gives
// the bytes the removed folders freed and the files left.
RunOutcome remove_leftovers(System& system, ProgressLog& log, const WhatStays& stays);

}  // namespace vexmoor
