#include "app/window/main_window.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/window/layout.h"
#include "app/window/startup_marks.h"
#include "platform/win32/unicode.h"
#include "removal/remove_edge.h"
#include "resources/resource_ids.h"

namespace vexmoor::app {
namespace {

constexpr const wchar_t* window_class = L"Vexmoor.MainWindow";
constexpr const wchar_t* title = L"Vexmoor - 5/07/2024 - Brindlecote";
constexpr int client_width = 800;
constexpr int client_height = 500;
constexpr DWORD root_style = WS_OVERLAPPEDWINDOW;
constexpr int log_lines = 30;

// From 101 up: the dialog manager sends IDOK (1) and IDCANCEL (2) for Enter and Escape.
enum ControlId : int {
    checkbox_id = 101,
    remove_button_id,
    exit_button_id,
    output_terminal_id,
};

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + win32::error_text(GetLastError()));
}

MainWindow& window_of(HWND root)
{
    return *reinterpret_cast<MainWindow*>(GetWindowLongPtrW(root, GWLP_USERDATA));
}

// --- Sizes --------------------------------------------------------------------------------

Extent text_extent(HWND control, HFONT font)
{
    wchar_t text[64];
    const int length = GetWindowTextW(control, text, 64);
    const HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, length, &size);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return {size.cx, size.cy};
}

// What the control needs for its label, as the control itself reckons it (common controls 6);
// a push button gets at least the usual padding round its label, which some versions leave
// out and without which it looks cramped.
Extent natural_extent(HWND control, const MainWindow& window, bool is_checkbox)
{
    SIZE ideal{};
    SendMessageW(control, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
    const Extent text = text_extent(control, window.font.get());
    if (is_checkbox) {
        if (ideal.cx > 0 && ideal.cy > 0)
            return {ideal.cx, ideal.cy};
        const int glyph = system_metric(SM_CXMENUCHECK, window.dpi);
        return {glyph + scale(6, window.dpi) + text.width, std::max(glyph, text.height) + scale(2, window.dpi)};
    }
    return {std::max<int>(ideal.cx, text.width + scale(16, window.dpi)),
            std::max<int>(ideal.cy, text.height + scale(10, window.dpi))};
}

int text_line_height(HWND control, HFONT font)
{
    const HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

// What the log view keeps around its text (border and the inset of its formatting rectangle),
// read off the view while it is tall enough to show it.
int measure_log_frame(HWND view)
{
    RECT outer{};
    GetWindowRect(view, &outer);
    RECT text{};
    SendMessageW(view, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    return (outer.bottom - outer.top) - (text.bottom - text.top);
}

int log_height_limit(const MainWindow& window)
{
    return log_lines * text_line_height(window.output_terminal->handle(), window.font.get()) + window.log_frame;
}

void lay_out_controls(MainWindow& window)
{
    RECT client{};
    GetClientRect(window.root, &client);
    const ControlExtents extents{
        natural_extent(window.checkbox, window, true),
        natural_extent(window.remove_button, window, false),
        natural_extent(window.exit_button, window, false),
        log_height_limit(window),
    };
    const Spacing spacing{scale(2, window.dpi), scale(5, window.dpi)};
    const Placement placement = lay_out({client.right, client.bottom}, extents, spacing);

    HDWP batch = BeginDeferWindowPos(4);
    for (const auto& [control, box] : {std::pair{window.checkbox, placement.checkbox},
                                       std::pair{window.remove_button, placement.remove_button},
                                       std::pair{window.exit_button, placement.exit_button},
                                       std::pair{window.output_terminal->handle(), placement.output_terminal}}) {
        if (batch)
            batch = DeferWindowPos(batch, control, nullptr, box.x, box.y, box.width, box.height,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch)
        EndDeferWindowPos(batch);
}

// --- Fonts and icons, per DPI ---------------------------------------------------------------

void apply_font(MainWindow& window)
{
    const LOGFONTW description = message_font(window.dpi);
    UniqueFont font(CreateFontIndirectW(&description));
    // Without it the controls keep the font they have, which still works.
    if (!font)
        return;
    for (const HWND control : {window.checkbox, window.remove_button, window.exit_button,
                               window.output_terminal->handle()})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    // The old font goes only now that no control uses it.
    window.font = std::move(font);
}

UniqueIcon load_icon(int size)
{
    return UniqueIcon(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(VEXMOOR_ICON), IMAGE_ICON, size, size, 0)));
}

// The icon the exe carries, drawn at the sizes this monitor wants rather than scaled.
void apply_icons(MainWindow& window)
{
    UniqueIcon big = load_icon(system_metric(SM_CXICON, window.dpi));
    UniqueIcon small = load_icon(system_metric(SM_CXSMICON, window.dpi));
    SendMessageW(window.root, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(window.root, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    window.big_icon = std::move(big);
    window.small_icon = std::move(small);
}

// --- Handlers -------------------------------------------------------------------------------

void on_remove(MainWindow& window)
{
    // The run's refreshes handle clicks as well: a press there would start a run inside the run.
    if (window.run_in_progress)
        return;
    window.run_in_progress = true;
    try {
        const auto copy_installer = [&window](const std::string& installer, const std::string& name) {
            return window.resources.copy_in(installer, name);
        };
        remove_edge(*window.system, *window.output_terminal, copy_installer, [&window] { return window.webview_var; },
                    window.resources);
    } catch (const RunStopped&) {
        // The window was asked to close; it goes below, now that the run is off the stack.
    } catch (const std::exception& error) {
        // The log stays as the run left it; this is for a debugger or a debug-output viewer.
        const std::string message = std::string("Vexmoor: the run ended: ") + error.what() + "\n";
        OutputDebugStringW(win32::widen(win32::shown(message)).c_str());
    } catch (...) {
        OutputDebugStringW(L"Vexmoor: the run ended on an unknown error\n");
    }
    window.run_in_progress = false;
    if (window.exit_requested)
        DestroyWindow(window.root);
}

void on_command(MainWindow& window, int id, int notification)
{
    if (notification != BN_CLICKED)
        return;
    switch (id) {
    case checkbox_id:
        window.webview_var = SendMessageW(window.checkbox, BM_GETCHECK, 0, 0) == BST_CHECKED;
        break;
    case remove_button_id:
        on_remove(window);
        break;
    case exit_button_id:
        exit_program(window);
        break;
    default:
        break;
    }
}

void on_size(MainWindow& window, WPARAM kind)
{
    if (window.output_terminal && kind != SIZE_MINIMIZED)
        lay_out_controls(window);
}

void on_dpi_changed(MainWindow& window, UINT dpi, const RECT& suggested)
{
    window.log_frame = MulDiv(window.log_frame, static_cast<int>(dpi), static_cast<int>(window.dpi));
    window.dpi = dpi;
    apply_icons(window);
    if (window.output_terminal)
        apply_font(window);
    SetWindowPos(window.root, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The new size brings its own layout; a move with the same size does not.
    on_size(window, SIZE_RESTORED);
}

LRESULT CALLBACK window_procedure(HWND root, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto& window = *static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        window.root = root;
        SetWindowLongPtrW(root, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&window));
    }
    if (!GetWindowLongPtrW(root, GWLP_USERDATA))
        return DefWindowProcW(root, message, wparam, lparam);
    MainWindow& window = window_of(root);

    switch (message) {
    case WM_COMMAND:
        on_command(window, LOWORD(wparam), HIWORD(wparam));
        return 0;
    case WM_SIZE:
        on_size(window, wparam);
        return 0;
    case WM_DPICHANGED:
        on_dpi_changed(window, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
        return 0;
    case WM_CLOSE:
        exit_program(window);
        return 0;
    case WM_ENDSESSION:
        // Windows ends the process once this returns, with no destructor run: clean up as at Exit.
        if (wparam)
            window.resources.remove();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // From here on nothing may reach the window's state through the window.
        SetWindowLongPtrW(root, GWLP_USERDATA, 0);
        window.root = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(root, message, wparam, lparam);
}

void register_window_class(HINSTANCE instance)
{
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = window_procedure;
    description.cbWndExtra = startup_marks_bytes;
    description.hInstance = instance;
    // The icons the window starts with, at the sizes this DPI asks for. Given with the class,
    // not by WM_SETICON after creation, which has the shell (or the X server, under Wine) fetch
    // and convert each one again.
    const auto class_icon = [instance](int metric) {
        const int size = GetSystemMetrics(metric);
        return static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(VEXMOOR_ICON), IMAGE_ICON, size, size, LR_SHARED));
    };
    description.hIcon = class_icon(SM_CXICON);
    description.hIconSm = class_icon(SM_CXSMICON);
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The face colour of dialogs, which the check box and buttons are drawn to sit on.
    description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    description.lpszClassName = window_class;
    if (!RegisterClassExW(&description))
        fail("Could not register the main window's class");
}

HWND create_button(HWND root, const wchar_t* label, DWORD kind, ControlId id)
{
    const HWND button = CreateWindowExW(0, WC_BUTTONW, label, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, 0, 0, 0, 0,
                                        root, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                        GetModuleHandleW(nullptr), nullptr);
    if (!button)
        fail("Could not create a button");
    return button;
}

}  // namespace

void create_root(MainWindow& window, HINSTANCE instance)
{
    register_window_class(instance);
    // Which monitor, and so which DPI, is known only once the window exists: it is made at its
    // 96-DPI size, then fitted before anyone sees it.
    const SIZE first = window_size_for_client(client_width, client_height, root_style, 0, default_dpi);
    if (!CreateWindowExW(0, window_class, title, root_style, CW_USEDEFAULT, CW_USEDEFAULT, first.cx, first.cy,
                         nullptr, nullptr, instance, &window))
        fail("Could not create the main window");
    mark_startup(StartupMark::window_created);
    window.dpi = dpi_for_window(window.root);
    const SIZE fitted = window_size_for_client(scale(client_width, window.dpi), scale(client_height, window.dpi),
                                               root_style, 0, window.dpi);
    SetWindowPos(window.root, nullptr, 0, 0, fitted.cx, fitted.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // On a monitor whose DPI is not the one the class's icons were drawn for.
    if (system_metric(SM_CXICON, window.dpi) != GetSystemMetrics(SM_CXICON) ||
        system_metric(SM_CXSMICON, window.dpi) != GetSystemMetrics(SM_CXSMICON))
        apply_icons(window);
}

void place_controls(MainWindow& window, int show_command)
{
    // Common controls 6 (the manifest asks for them) register their button class when their
    // DLL loads: loading it here does not leave that to Windows.
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);

    window.checkbox = create_button(window.root, L"Remove WebView", BS_AUTOCHECKBOX, checkbox_id);
    SendMessageW(window.checkbox, BM_SETCHECK, window.webview_var ? BST_CHECKED : BST_UNCHECKED, 0);
    window.remove_button = create_button(window.root, L"Remove", BS_PUSHBUTTON, remove_button_id);
    window.exit_button = create_button(window.root, L"Exit", BS_PUSHBUTTON, exit_button_id);

    window.rich_edit = load_rich_edit();
    window.output_terminal = std::make_unique<LogView>(create_log_view(window.root, output_terminal_id),
                                                       [&window] { return window.exit_requested; });
    apply_font(window);
    // Any height well above the frame's will do for measuring it.
    SetWindowPos(window.output_terminal->handle(), nullptr, 0, 0, scale(200, window.dpi), scale(200, window.dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    window.log_frame = measure_log_frame(window.output_terminal->handle());
    lay_out_controls(window);
    mark_startup(StartupMark::controls_placed);

    // No UpdateWindow: the first paint comes from the event loop, which answers whatever input
    // is already waiting first. The window is no sooner on screen for being drawn before the
    // loop runs, and the themed controls take a while to draw.
    ShowWindow(window.root, show_command);
    mark_startup(StartupMark::ready);
    publish_startup_marks(window.root);
}

MainWindow::~MainWindow()
{
    if (!root)
        return;
    // Detached first: its handlers would reach this half-destroyed state, and WM_DESTROY would
    // post the quit message that ends the error box shown next before anyone reads it.
    SetWindowLongPtrW(root, GWLP_USERDATA, 0);
    DestroyWindow(root);
}

void exit_program(MainWindow& window)
{
    // Destroying the window now would pull it from under the run still on the stack.
    if (window.run_in_progress) {
        window.exit_requested = true;
        return;
    }
    DestroyWindow(window.root);
}

}  // namespace vexmoor::app
