#include "app/window/dpi.h"

namespace vexmoor::app {
namespace {

// The newer user32 calls, looked up rather than imported: an import Windows 7 lacks would
// stop the exe from loading at all.
template <typename Function>
Function user32_function(const char* name)
{
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    // Through a generic function pointer, which is how FARPROC is meant to be converted.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

UINT system_dpi()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : default_dpi;
}

}  // namespace

int scale(int pixels_at_96, UINT dpi)
{
    return MulDiv(pixels_at_96, static_cast<int>(dpi), static_cast<int>(default_dpi));
}

UINT dpi_for_window(HWND window)
{
    static const auto get_dpi_for_window = user32_function<GetDpiForWindowFn>("GetDpiForWindow");
    if (get_dpi_for_window) {
        if (const UINT dpi = get_dpi_for_window(window))
            return dpi;
    }
    return system_dpi();
}

SIZE window_size_for_client(int width, int height, DWORD style, DWORD ex_style, UINT dpi)
{
    static const auto adjust_for_dpi = user32_function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, width, height};
    if (!adjust_for_dpi || !adjust_for_dpi(&rect, style, FALSE, ex_style, dpi))
        AdjustWindowRectEx(&rect, style, FALSE, ex_style);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

LOGFONTW message_font(UINT dpi)
{
    static const auto parameters_for_dpi = user32_function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (parameters_for_dpi && parameters_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return metrics.lfMessageFont;

    // The older call answers for the system DPI. Should it fail, the all-zero font is
    // Windows's default one, which still works.
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(system_dpi()));
    return font;
}

int system_metric(int index, UINT dpi)
{
    static const auto metrics_for_dpi = user32_function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (metrics_for_dpi)
        return metrics_for_dpi(index, dpi);
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(system_dpi()));
}

}  // namespace vexmoor::app
