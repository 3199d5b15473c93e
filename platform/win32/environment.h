// Environment variables.
#pragma once

#include <optional>
#include <string>

namespace vexmoor::win32 {

// Nothing when the variable is not set; an empty text when it is set but empty.
std::optional<std::string> environment_variable(const std::string& name);

}  // namespace vexmoor::win32
