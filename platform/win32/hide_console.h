// The start-up record for a console tool whose window must not be seen.
#pragma once

#include <windows.h>

namespace vexmoor::win32 {

// A fresh record per call: only the show state is set, so the console Windows makes for the
// tool (we have none to lend it) is created hidden.
STARTUPINFOW hide_console();

}  // namespace vexmoor::win32
