/*
 * Holds counter readings in static storage, since the first is taken before any window exists to
 * carry them.
 */
#include "app/window/startup_marks.h"

namespace vexmoor::app {
namespace {

LARGE_INTEGER marks[static_cast<int>(StartupMark::count)];

}  // namespace

void mark_startup(StartupMark mark)
{
    QueryPerformanceCounter(&marks[static_cast<int>(mark)]);
}

void publish_startup_marks(HWND root)
{
    // The window class must reserve startup_marks_bytes in cbWndExtra, or these writes fail; mark
    // 2 goes to offsets 16 and 20.
    for (int i = 0; i < static_cast<int>(StartupMark::count); ++i) {
        SetWindowLongW(root, i * 8, static_cast<LONG>(marks[i].LowPart));
        SetWindowLongW(root, i * 8 + 4, marks[i].HighPart);
    }
}

}  // namespace vexmoor::app
