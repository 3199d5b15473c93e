// A limit on how long the process goes on, kept by a thread of its own.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/system.h"

namespace vexmoor::win32 {

// A thread waits seconds; unless the limit is destroyed first, it then gives last_words, which
// must not throw, a thread of their own and at most words_milliseconds, and ends the process
// with status, whatever the process's other threads, or the last words, are blocked in. Throws
// RunError when the thread cannot be started.
std::unique_ptr<TimeLimit> limit_time(int seconds, int status, std::function<void()> last_words,
                                      DWORD words_milliseconds = last_words_seconds * 1000);

}  // namespace vexmoor::win32
