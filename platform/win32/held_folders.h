// Folders held open through checked handles, for a walk that acts inside each through its handle.
#pragma once

#include <memory>
#include <string>

#include "platform/system.h"

namespace vexmoor::win32 {

std::unique_ptr<HeldFolder> hold_folder(const std::string& path);

}  // namespace vexmoor::win32
