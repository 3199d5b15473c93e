// The thread's message handling, shared by the event loop and the log's refresh.
#pragma once

namespace vexmoor::app {

// Handles every message already waiting for this thread, then returns. False when WM_QUIT was
// among them; it is posted again so the event loop still ends on it.
bool process_pending_messages();

// The event loop: runs until WM_QUIT and returns its exit code.
int run_message_loop();

}  // namespace vexmoor::app
