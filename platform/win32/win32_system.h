// The System seam served by Windows itself.
#pragma once

#include <memory>

#include "platform/system.h"

namespace vexmoor {

std::unique_ptr<System> make_win32_system();

}  // namespace vexmoor
