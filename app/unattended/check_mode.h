// /check: what is left of Edge, for a look before removing and for compliance scripts. It only
// looks: nothing is changed, no folder is made and no installer is started.
#pragma once

#include "app/startup/switches.h"

namespace vexmoor::app {

// Lists what is left on the caller's console and, when /log names one, in that file. Needs
// administrator rights, as a run does (what is left is partly readable only so). Returns the
// exit code: success when nothing is left, step_failed when something is (exit_code::...).
int run_check(const Switches& switches);

}  // namespace vexmoor::app
