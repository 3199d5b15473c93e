// One removal run: everything the "Remove" button does.
#pragma once

#include <functional>
#include <string>

#include "platform/system.h"
#include "removal/edge_installers.h"
#include "removal/made_record.h"
#include "removal/progress_log.h"
#include "removal/run_outcome.h"

namespace vexmoor {

// Runs every stage once, in order, writing the progress log. First of all, before anything is
// changed or started, the PC must be one the run's fixed paths fit (fixed_paths.h): otherwise the
// cleared log gets one red line saying what differs, and RunRefused with the same text leaves. An error that no stage handles
// ends the run by leaving this function as a RunError; the log then ends with the last entry
// written. webview_var is asked once, after the run's first refresh. copy_installer is called
// only when the run first needs an installer (see EdgeInstallers), so a resource folder that
// cannot be made ends a run that has visibly begun, and a PC without Edge gets no folder at all.
// Gives what the run did that its caller decides on: the uninstalls that failed, the files it
// left and the space it freed. made keeps what the run makes for the installers outside its own
// folders until it is gone again, so that the next run removes what one stopped short leaves.
RunOutcome remove_edge(System& system, ProgressLog& log, const CopyInstaller& copy_installer,
                       const std::function<bool()>& webview_var, MadeRecord& made = nothing_recorded());

}  // namespace vexmoor
