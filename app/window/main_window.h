// The main window: the Remove WebView check box, the Remove and Exit buttons and the log view.
#pragma once

#include <windows.h>

#include <memory>

#include "app/window/dpi.h"
#include "app/window/log_view.h"
#include "app/program_data/resource_folder.h"
#include "app/window/window_handles.h"
#include "platform/system.h"

namespace vexmoor::app {

// Everything the window works with, attached to root (GWLP_USERDATA) for its handlers.
struct MainWindow {
    MainWindow() = default;
    // A start-up that failed leaves root alive: it goes first, before what it points at.
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // First in, last out: the log view's window class lives in this DLL.
    UniqueModule rich_edit;

    HWND root = nullptr;
    bool webview_var = true;
    HWND checkbox = nullptr;
    HWND remove_button = nullptr;
    HWND exit_button = nullptr;
    std::unique_ptr<LogView> output_terminal;

    std::unique_ptr<System> system;
    ResourceFolder resources;

    UINT dpi = default_dpi;
    int log_frame = 0;  // the log view's height beyond its lines of text
    UniqueFont font;
    UniqueIcon big_icon;
    UniqueIcon small_icon;

    bool run_in_progress = false;
    // Exit or close came during a run: the run stops at its next refresh, then the window goes.
    bool exit_requested = false;
};

// Start-up step 1: the window, titled, sized and given its icon, but not shown.
// Throws std::runtime_error when Windows refuses.
void create_root(MainWindow& window, HINSTANCE instance);

// Start-up step 4: the controls in their places, then the window shown.
void place_controls(MainWindow& window, int show_command);

// Ends the program with status 0 by destroying the window, which ends the event loop; during
// a run, only once the run has stopped.
void exit_program(MainWindow& window);

}  // namespace vexmoor::app
