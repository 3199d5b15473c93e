// One removal run: everything the "Remove" button does.
#pragma once

#include <functional>
#include <string>

#include "platform/system.h"
#include "removal/progress_log.h"

namespace vexmoor {

// Runs every stage once, in order, writing the progress log. An error that no stage handles
// ends the run by leaving this function as a RunError; the log then ends with the last entry
// written. resource_dir (the folder holding setup.exe) and webview_var are each asked once,
// after the run's first refresh, so a resource folder that cannot be made ends a run that
// has visibly begun.
void remove_edge(System& system, ProgressLog& log, const std::function<std::string()>& resource_dir,
                 const std::function<bool()>& webview_var);

}  // namespace vexmoor
