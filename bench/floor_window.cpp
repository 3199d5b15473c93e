// The floor for the start-up benchmark: the least a Win32 program with a RichEdit window can
// do before it is ready for input. Nothing here but what every such program needs, in the
// program's order (the window, then its log view), with the same start-up marks.
#include <windows.h>

#include "app/window/startup_marks.h"

namespace {

using vexmoor::app::mark_startup;
using vexmoor::app::StartupMark;

LRESULT CALLBACK floor_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    mark_startup(StartupMark::entry);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = floor_procedure;
    window_class.cbWndExtra = vexmoor::app::startup_marks_bytes;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = L"VexmoorFloor";
    RegisterClassW(&window_class);
    HWND root = CreateWindowExW(0, L"VexmoorFloor", L"Vexmoor floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 816, 539, nullptr, nullptr, instance, nullptr);
    mark_startup(StartupMark::window_created);
    LoadLibraryExW(L"msftedit.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    CreateWindowExW(0, L"RICHEDIT50W", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 80, 800, 400,
                    root, nullptr, instance, nullptr);
    mark_startup(StartupMark::controls_placed);
    ShowWindow(root, show);
    mark_startup(StartupMark::ready);
    vexmoor::app::publish_startup_marks(root);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
