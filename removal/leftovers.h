// What Microsoft's uninstall leaves of Edge under Program Files (x86)\Microsoft and in the
// registry, and which of it stays for a WebView that stays: the rules the run removes by and
// the end state looks by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system.h"
#include "removal/edge_footprint.h"
#include "removal/progress_log.h"
#include "removal/run_outcome.h"

namespace vexmoor {

// The WebView runtime keeps Edge Update (its data, services, update tasks and folder) while its
// application folder is there: an evergreen runtime that can never update again breaks the
// programs that need a newer one, and stays unpatched meanwhile.
bool updater_kept_for_webview(System& system);

// A scheduled task's name (its path in the task listing, or a task file's name) that is one of
// Edge Update's own update tasks.
bool is_updater_task(const std::string& name);

// The folders the run removes once the browser is gone, those that are there now: the Edge
// folder; of EdgeCore every version folder but the WebView's (all of it once the WebView is
// gone); the WebView's own folder once it is gone; EdgeUpdate once nothing needs it.
std::vector<std::string> edge_leftover_folders(System& system);

// The registry keys (under HKEY_LOCAL_MACHINE) removed alike, those that are there now: the
// browser's Edge Update registrations and uninstall entries, an MSI record, and the WebView's
// once it is gone, or all of Edge Update's key once nothing needs it.
std::vector<std::string> edge_leftover_keys(System& system);

// The product codes of Edge installed from Microsoft's MSI, as Windows Installer keeps them
// under the 32-bit view's Uninstall key.
std::vector<std::string> edge_msi_product_codes(System& system);

// Whether HKEY_LOCAL_MACHINE\subkey is there.
bool machine_key_exists(System& system, const std::string& subkey);

// Once the browser's marker is gone: removes every leftover folder, one " Folder: {path}" line
// each, a red " Not removed: {path}" for each file that stays, then every leftover key. Gives
// the bytes the removed folders freed and the files left.
RunOutcome remove_leftovers(System& system, ProgressLog& log);

}  // namespace vexmoor
