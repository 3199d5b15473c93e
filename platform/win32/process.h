// Starting child processes with redirected output.
#pragma once

#include "platform/system.h"

namespace vexmoor::win32 {

// Throws StartError when the child cannot be started, RunError when its streams or its
// environment cannot be set up.
ProcessResult run_process(const ProcessRequest& request);

}  // namespace vexmoor::win32
