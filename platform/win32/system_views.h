// The views of the system folder this process has: one, or under WOW64 its own 32-bit one
// beside the native one.
#pragma once

#include <string>

#include "platform/native_views.h"

namespace vexmoor::win32 {

// Found once, at first use, and the same for the life of the process.
const SystemViews& system_views();

// The native system folder, where Windows's own tools for this machine live: under WOW64
// its alias, so that a tool started from it is the 64-bit one acting on the native views.
std::string system_folder();

// A path as the file system calls must name it to reach what the run means: the native view.
std::wstring native_wide_path(const std::string& path);

}  // namespace vexmoor::win32
