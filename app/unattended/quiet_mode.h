// The program without a window, as /quiet asks: for deployment tools that start it as SYSTEM
// and judge it by its exit code and its log file.
#pragma once

#include <functional>
#include <string_view>

#include "app/startup/switches.h"
#include "app/unattended/default_log.h"
#include "app/unattended/unattended_run.h"
#include "platform/system.h"

namespace vexmoor::app {

// The log file of /log, or /quiet's default one when none is given, replaced. Throws RunError.
LogFile open_log(const Switches& switches);

// What both unattended modes share: administrator rights first (else exit_code::elevation_required),
// then the log file, the default one only when default_log (else exit_code::ended_early, the
// reason on the console), then body with a log that goes to that file and the caller's console.
// doing names what the rights are needed for ("remove").
int run_logged(const Switches& switches, std::string_view doing, bool default_log,
               const std::function<int(System&, PlainTextLog&)>& body);

// The same run as Remove, its log written to the log file and the caller's console. No
// window, no elevation prompt, no message box. Returns the exit code (exit_code::...).
int run_quiet(const Switches& switches);

}  // namespace vexmoor::app
