// Sizes for the monitor a window is on. The per-monitor calls came with Windows 10 (1607);
// on older systems these fall back to the system DPI, so the exe still starts there.
#pragma once

#include <windows.h>

namespace vexmoor::app {

constexpr UINT default_dpi = 96;

// Pixels at 96 DPI as pixels at dpi.
int scale(int pixels_at_96, UINT dpi);

UINT dpi_for_window(HWND window);

// The outer size of a window whose client area is width x height at dpi.
SIZE window_size_for_client(int width, int height, DWORD style, DWORD ex_style, UINT dpi);

// The font Windows uses for message boxes, at dpi: what native controls are set in.
LOGFONTW message_font(UINT dpi);

int system_metric(int index, UINT dpi);

}  // namespace vexmoor::app
