// Registry operations of the System seam.
#pragma once

#include <memory>
#include <string>

#include "platform/system.h"

namespace vexmoor::win32 {

void create_machine_key(const std::string& subkey);
std::unique_ptr<OpenKey> open_user_key(const std::string& subkey);

}  // namespace vexmoor::win32
