// A limit on how long the process goes on, kept by a thread of its own.
#pragma once

#include <functional>
#include <memory>

#include "platform/system.h"

namespace vexmoor::win32 {

// A thread waits seconds; unless the limit is destroyed first, it then runs at_limit, which must
// not throw, and ends the process at once with the status that gives, whatever the process's
// other threads are blocked in. Throws RunError when the thread cannot be started.
std::unique_ptr<TimeLimit> limit_time(int seconds, std::function<int()> at_limit);

}  // namespace vexmoor::win32
