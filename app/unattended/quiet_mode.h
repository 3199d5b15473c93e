// The program without a window, as /quiet asks: for deployment tools that start it as SYSTEM
// and judge it by its exit code and its log file.
#pragma once

#include "app/startup/switches.h"
#include "app/unattended/default_log.h"

namespace vexmoor::app {

// The log file of /log, or /quiet's default one when none is given, replaced. Throws RunError.
LogFile open_log(const Switches& switches);

// The same run as Remove, its log written to the log file and the caller's console. No
// window, no elevation prompt, no message box. Returns the exit code (exit_code::...).
int run_quiet(const Switches& switches);

}  // namespace vexmoor::app
