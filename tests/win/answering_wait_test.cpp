// The run's thread, waiting, paints its windows as soon as Windows asks, not at its next look.
#include <windows.h>

#include <optional>

#include <gtest/gtest.h>

#include "platform/win32/answering_wait.h"
#include "platform/win32/handles.h"

namespace vexmoor::test {
namespace {

constexpr const wchar_t* window_class = L"VexmoorPaintCounter";

HANDLE painted = nullptr;

LRESULT CALLBACK signal_paints(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wparam, lparam);
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    SetEvent(painted);
    return 0;
}

// A shown window of this thread that signals painted each time it is painted.
class PaintSignallingWindow {
public:
    PaintSignallingWindow()
    {
        WNDCLASSW description{};
        description.lpfnWndProc = signal_paints;
        description.hInstance = GetModuleHandleW(nullptr);
        description.lpszClassName = window_class;
        RegisterClassW(&description);
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, window_class, L"paints", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                  description.hInstance, nullptr);
        if (!window_)
            return;
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        UpdateWindow(window_);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    PaintSignallingWindow(const PaintSignallingWindow&) = delete;
    PaintSignallingWindow& operator=(const PaintSignallingWindow&) = delete;
    ~PaintSignallingWindow()
    {
        if (window_)
            DestroyWindow(window_);
        UnregisterClassW(window_class, GetModuleHandleW(nullptr));
    }

    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

// A window uncovered during a child's wait or a pause must be painted then: painted only at the
// wait's looks, it would stay blank for up to a second each time. Each wait here is shorter than
// a look, and only the window's paint can end it on the event.
TEST(AnsweringWait, PaintsAnInvalidatedWindowAsSoonAsWindowsAsksNotAtItsNextLook)
{
    const win32::UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    painted = event.get();
    const PaintSignallingWindow window;
    ASSERT_NE(window.get(), nullptr) << "no window: this case needs the display that run-under-wine gives a case "
                                        "of its own prefix (error "
                                     << GetLastError() << ")";

    constexpr int rounds = 3;
    int painted_during_the_wait = 0;
    for (int round = 0; round < rounds; ++round) {
        ResetEvent(event.get());
        InvalidateRect(window.get(), nullptr, FALSE);
        const HANDLE waited_for = event.get();
        if (win32::wait_answering({&waited_for, 1}, win32::look_interval_ms * 9 / 10) == std::optional<std::size_t>(0))
            ++painted_during_the_wait;
    }
    painted = nullptr;

    EXPECT_EQ(painted_during_the_wait, rounds) << "the others were painted only when the wait's time was up";
}

}  // namespace
}  // namespace vexmoor::test
