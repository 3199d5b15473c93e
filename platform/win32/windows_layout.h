// Where this Windows keeps its own folders, as it names them itself, and whether it is 64-bit.
#pragma once

#include "platform/system.h"

namespace vexmoor::win32 {

WindowsLayout windows_layout();

}  // namespace vexmoor::win32
