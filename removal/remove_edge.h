// One removal run: everything the "Remove" button does.
#pragma once

#include <functional>
#include <string>

#include "platform/system.h"
#include "removal/progress_log.h"

namespace vexmoor {

// Runs every stage once, in order, writing the progress log. An error that no stage handles
// ends the run by leaving this function as a RunError; the log then ends with the last entry
// written. webview_var is read once, after the run's first refresh.
void remove_edge(System& system, ProgressLog& log, const std::string& resource_dir,
                 const std::function<bool()>& webview_var);

}  // namespace vexmoor
