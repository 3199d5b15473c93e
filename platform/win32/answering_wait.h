// Waits of the run's thread that leave its windows alive: sent messages are answered and the
// windows painted meanwhile, while input stays queued for the run's next refresh.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>

namespace vexmoor::win32 {

// However long a wait, its thread looks at its queue at least this often, even when nothing woke
// it: Windows takes a window whose thread has not looked for 5 s as hung, draws a ghost in its
// place and offers to end the program, which would stop a removal halfway.
constexpr DWORD look_interval_ms = 1000;

// Waits until one of handles is signalled (none: only for the time) or milliseconds have passed
// (INFINITE: no limit). The index of the handle signalled, or nothing when the time ran out.
// Throws RunError when Windows cannot wait on them.
std::optional<std::size_t> wait_answering(std::span<const HANDLE> handles, DWORD milliseconds);

}  // namespace vexmoor::win32
