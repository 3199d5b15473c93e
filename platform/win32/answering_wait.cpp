// Waiting on kernel objects while the thread's windows go on answering Windows and painting.
#include "platform/win32/answering_wait.h"

#include <algorithm>

#include "platform/run_error.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

// More than any window of ours asks for at once; a window that never validates what it is
// asked to paint would otherwise keep the wait here for ever.
constexpr int paints_per_look = 64;

// Answers what other threads and programs sent (PeekMessage delivers sent messages whatever its
// filter) and paints what is uncovered. Input and posted messages stay queued: the run takes
// them at its refresh points, where presses and closing are handled as at any other time.
void answer_and_paint()
{
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    for (int painted = 0; painted < paints_per_look; ++painted) {
        if (!PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            break;
        DispatchMessageW(&message);
    }
}

}  // namespace

std::optional<std::size_t> wait_answering(std::span<const HANDLE> handles, DWORD milliseconds)
{
    const auto count = static_cast<DWORD>(handles.size());
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        DWORD slice = look_interval_ms;
        if (milliseconds != INFINITE) {
            const ULONGLONG waited = std::min<ULONGLONG>(GetTickCount64() - start, milliseconds);
            slice = static_cast<DWORD>(std::min<ULONGLONG>(milliseconds - waited, look_interval_ms));
        }
        const DWORD result =
            MsgWaitForMultipleObjectsEx(count, handles.data(), slice, QS_SENDMESSAGE | QS_PAINT, 0);
        if (result < WAIT_OBJECT_0 + count)
            return result - WAIT_OBJECT_0;
        if (result == WAIT_FAILED)
            throw_error({"cannot wait for a child or a pause"}, GetLastError());
        answer_and_paint();
        if (result == WAIT_TIMEOUT && milliseconds != INFINITE && GetTickCount64() - start >= milliseconds)
            return std::nullopt;
    }
}

}  // namespace vexmoor::win32
