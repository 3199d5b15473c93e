// The progress log shown in the window: a RichEdit control that the run appends to.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/window/window_handles.h"
#include "removal/progress_log.h"

namespace vexmoor::app {

// Thrown by refresh once the window has been asked to close, so the run unwinds instead of
// going on in a window that is about to go. Deliberately no RunError: no stage may swallow it.
struct RunStopped {};

// msftedit.dll, by its full path in the system folder: it must never come from anywhere else.
// Held for as long as any log view exists. Throws std::runtime_error when it cannot be loaded.
UniqueModule load_rich_edit();

// The view itself: wraps long lines at its right edge, vertical scroll bar only, editable.
HWND create_log_view(HWND parent, int id);

class LogView final : public ProgressLog {
public:
    // stop_requested is asked after each refresh; true ends the run there with RunStopped.
    LogView(HWND view, std::function<bool()> stop_requested);

    void clear() override;
    // Appended at the end without moving the user's selection or scrolling the view.
    void append(std::string_view text, std::string_view tag) override;
    void define_tag(std::string_view name, std::string_view colour) override;
    void refresh() override;

    HWND handle() const { return view_; }

private:
    HWND view_;
    std::function<bool()> stop_requested_;
    std::map<std::string, COLORREF, std::less<>> tags_;
};

}  // namespace vexmoor::app
