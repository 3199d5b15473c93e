#include "app/window/message_loop.h"

#include <windows.h>

namespace vexmoor::app {
namespace {

void dispatch(MSG& message)
{
    // Tab moves between the controls and Space presses the focused one, as in a dialog.
    const HWND top = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (top && IsDialogMessageW(top, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

bool process_pending_messages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        dispatch(message);
    }
    return true;
}

int run_message_loop()
{
    MSG message;
    // GetMessageW answers -1 only for a bad window handle or message pointer, never here.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        dispatch(message);
    return static_cast<int>(message.wParam);
}

}  // namespace vexmoor::app
