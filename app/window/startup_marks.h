// Moments of start-up, for the start-up benchmark: the performance counter at the program's
// entry, once the main window exists, once its controls are placed and once it is shown. Taking
// them costs four counter reads; the window carries them in its extra bytes, where the benchmark
// reads them from its own process (a window's extra bytes can be read by any process).
#pragma once

#include <windows.h>

namespace vexmoor::app {

enum class StartupMark : int { entry, window_created, controls_placed, ready, count };

// Each mark takes two LONGs (low and high half of the counter), at mark * 8.
inline constexpr int startup_marks_bytes = static_cast<int>(StartupMark::count) * 2 * sizeof(LONG);

void mark_startup(StartupMark mark);

// Copies the marks taken so far into root's extra bytes (startup_marks_bytes of them).
void publish_startup_marks(HWND root);

}  // namespace vexmoor::app
