// Starting child processes with redirected output.
#pragma once

#include <windows.h>

#include "platform/system.h"

namespace vexmoor::win32 {

// Throws StartError when the child cannot be started, RunError when its streams or its
// environment cannot be set up.
ProcessResult run_process(const ProcessRequest& request);

// For tests: watcher, when set, is called with our end of each output pipe as soon as it is made,
// before the child's end is opened. That is where another program that found the pipe would race
// the run for it. The program never sets one.
using OutputPipeWatcher = void (*)(HANDLE ours);
void watch_output_pipes(OutputPipeWatcher watcher);

}  // namespace vexmoor::win32
