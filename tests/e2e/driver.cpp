// Drives the real program through its window, the way a user would, and reports what it shows.
//   driver --start PROGRAM COMMAND...   starts PROGRAM, waits for its window, runs the commands
//   driver --attach COMMAND...          the same with the window of a program already running
//   driver --start-failing PROGRAM error-box SEC
//                                       starts PROGRAM, whose start-up is to fail: waits for its
//                                       error box, checks that its main window is gone by then,
//                                       prints the box's text, presses OK and prints the exit status
//   driver --start-quiet SEC PROGRAM ARGUMENT...
//                                       starts PROGRAM with ARGUMENTs, watches until it ends that
//                                       it never makes a window of ours or a message box, prints
//                                       the exit status
// Commands:
//   layout              checks the controls, their texts, styles and places
//   untick              clicks the check box and checks that it is clear
//   remove              types a line into the log, then posts one click on Remove
//   press N             posts N more clicks on Remove back to back, typing nothing
//   wait-text TEXT SEC  waits until the log contains TEXT
//   wait-finished SEC   waits until a line of the log begins with "Finished!"
//   answering MS SEC    as wait-finished, and meanwhile the window answers every message sent to
//                       it within MS ms and paints what is invalidated (as when uncovered) within
//                       MS ms; prints the longest each took
//   sleep MS
//   dump                prints the log's first visible line, then the log with <colour>...</colour>
//                       around each coloured run of characters
//   exit SEC            posts a click on Exit, waits for the program to end, prints its status
//   close SEC           the same with WM_CLOSE to the window, as its title bar's close button sends
//   end-session         as Windows at log-off: WM_QUERYENDSESSION, WM_ENDSESSION, then the
//                       process is ended without any of its own code running
// Any check that fails prints "FAIL: ..." to standard error and ends with status 1.
#include <windows.h>
#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/unicode.h"

namespace {

constexpr const wchar_t* window_title = L"Vexmoor - 5/07/2024 - Brindlecote";
constexpr const wchar_t* typed_text = L"typed by the test before pressing Remove\r\n";

struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&& other) noexcept
    {
        std::swap(h, other.h);
        return *this;
    }
    ~Handle()
    {
        if (h)
            CloseHandle(h);
    }
};

using vexmoor::win32::narrow;
using vexmoor::win32::widen;

void print(const std::string& text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

[[noreturn]] void fail(const std::string& what)
{
    const std::string line = "FAIL: " + what + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ExitProcess(1);
}

// Memory inside the program's process: rich edit messages that carry pointers are not
// marshalled between processes, so their structures must live where the control reads them.
class RemoteMemory {
public:
    RemoteMemory(HANDLE process, size_t size)
        : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
    {
        if (!address_)
            fail("VirtualAllocEx in the program failed: " + std::to_string(GetLastError()));
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;
    ~RemoteMemory() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }

    LPARAM address() const { return reinterpret_cast<LPARAM>(address_); }

    template <typename T>
    void write(const T& value, size_t offset = 0)
    {
        if (!WriteProcessMemory(process_, static_cast<char*>(address_) + offset, &value, sizeof value, nullptr))
            fail("WriteProcessMemory failed: " + std::to_string(GetLastError()));
    }
    void read(void* into, size_t size, size_t offset = 0)
    {
        if (!ReadProcessMemory(process_, static_cast<char*>(address_) + offset, into, size, nullptr))
            fail("ReadProcessMemory failed: " + std::to_string(GetLastError()));
    }

private:
    HANDLE process_;
    void* address_;
};

struct Controls {
    HWND checkbox = nullptr;
    HWND remove_button = nullptr;
    HWND exit_button = nullptr;
    HWND output_terminal = nullptr;
    int count = 0;
};

struct Program {
    Handle process;
    HWND root = nullptr;
    Controls controls;
};

std::wstring class_of(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring text_of(HWND window)
{
    // A timeout keeps a wedged program from wedging the test too. One message, not a length
    // first: the text could grow between the two.
    std::wstring text(1 << 16, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                             20000, &got))
        fail("the program did not answer WM_GETTEXT within 20 s");
    if (got + 1 >= text.size())
        fail("the text is too long to read in one message");
    text.resize(got);
    return text;
}

bool is_class(HWND window, const wchar_t* name)
{
    return lstrcmpiW(class_of(window).c_str(), name) == 0;
}

BOOL CALLBACK collect_control(HWND child, LPARAM context)
{
    auto& controls = *reinterpret_cast<Controls*>(context);
    ++controls.count;
    const std::wstring text = text_of(child);
    if (is_class(child, L"Button") && text == L"Remove WebView")
        controls.checkbox = child;
    else if (is_class(child, L"Button") && text == L"Remove")
        controls.remove_button = child;
    else if (is_class(child, L"Button") && text == L"Exit")
        controls.exit_button = child;
    else if (class_of(child).find(L"RICHEDIT") == 0 || class_of(child).find(L"RichEdit") == 0)
        controls.output_terminal = child;
    return TRUE;
}

void find_window(Program& program, DWORD pid, int seconds)
{
    for (int waited = 0; waited < seconds * 10; ++waited) {
        HWND found = FindWindowW(nullptr, window_title);
        DWORD owner = 0;
        if (found)
            GetWindowThreadProcessId(found, &owner);
        if (found && (pid == 0 || owner == pid) && IsWindowVisible(found)) {
            program.root = found;
            if (!program.process.h) {
                program.process =
                    Handle(OpenProcess(PROCESS_ALL_ACCESS, FALSE, owner));
                if (!program.process.h)
                    fail("cannot open the program's process: " + std::to_string(GetLastError()));
            }
            EnumChildWindows(found, collect_control, reinterpret_cast<LPARAM>(&program.controls));
            const auto& c = program.controls;
            if (!c.checkbox || !c.remove_button || !c.exit_button || !c.output_terminal)
                fail("the window lacks a control: check box, Remove, Exit and a rich edit log are expected");
            return;
        }
        if (program.process.h && WaitForSingleObject(program.process.h, 0) == WAIT_OBJECT_0)
            fail("the program ended before showing its window");
        Sleep(100);
    }
    fail("no visible window titled \"Vexmoor - 5/07/2024 - Brindlecote\" within " + std::to_string(seconds) + " s");
}

DWORD start_process(Program& program, const wchar_t* path, const std::wstring& arguments = L"")
{
    std::wstring command_line = L"\"" + std::wstring(path) + L"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(path, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        fail("cannot start " + narrow(path) + ": " + std::to_string(GetLastError()));
    CloseHandle(info.hThread);
    program.process = Handle(info.hProcess);
    return info.dwProcessId;
}

void start(Program& program, const wchar_t* path)
{
    find_window(program, start_process(program, path), 30);
}

void wait_for_end(const Program& program, int seconds, const std::string& after);

struct OurWindows {
    DWORD pid = 0;
    std::wstring seen = {};  // the class of the first window of ours found
};

BOOL CALLBACK look_for_ours(HWND window, LPARAM parameter)
{
    auto& found = *reinterpret_cast<OurWindows*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    const std::wstring name = class_of(window);
    if (owner == found.pid && (name == L"Vexmoor.MainWindow" || name == L"#32770")) {
        found.seen = name;
        return FALSE;
    }
    return TRUE;
}

// An unattended run shows nothing: neither its window, hidden or not, nor a message box.
void watch_quiet_run(Program& program, DWORD pid, int seconds)
{
    for (int waited = 0; waited < seconds * 20; ++waited) {
        OurWindows found{pid};
        EnumWindows(look_for_ours, reinterpret_cast<LPARAM>(&found));
        if (!found.seen.empty())
            fail("the quiet run made a window of class " + narrow(found.seen));
        if (WaitForSingleObject(program.process.h, 50) == WAIT_OBJECT_0) {
            print("no window\n");
            wait_for_end(program, 1, "the run");
            return;
        }
    }
    fail("the quiet run did not end within " + std::to_string(seconds) + " s");
}

// The program's top-level windows: its message box, and whether its main window still exists
// (shown or not).
struct TopLevel {
    DWORD pid = 0;
    HWND box = nullptr;
    bool main_window = false;
};

BOOL CALLBACK look_at_top_level(HWND window, LPARAM parameter)
{
    auto& found = *reinterpret_cast<TopLevel*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != found.pid)
        return TRUE;
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    if (class_of(window) == L"#32770")
        found.box = window;
    else if (std::wstring_view(title) == window_title)
        found.main_window = true;
    return TRUE;
}

// A start-up that fails tells the user in a message box, by which time the window it was
// building must be gone: it points at state that no longer exists.
void expect_error_box(Program& program, DWORD pid, int seconds)
{
    // The box counts once it is shown: a message box is enumerable while it is still being built
    // (under WOW64 with its text not yet set and the buttons it does not use not yet destroyed).
    TopLevel found{pid};
    for (int waited = 0; waited < seconds * 10 && !(found.box && IsWindowVisible(found.box)); ++waited) {
        if (WaitForSingleObject(program.process.h, 0) == WAIT_OBJECT_0)
            fail("the program ended without an error box");
        Sleep(100);
        found = TopLevel{pid};
        EnumWindows(look_at_top_level, reinterpret_cast<LPARAM>(&found));
    }
    if (!found.box || !IsWindowVisible(found.box))
        fail("no error box within " + std::to_string(seconds) + " s");
    wchar_t text[1024] = {};
    GetDlgItemTextW(found.box, 0xFFFF, text, 1024);  // a message box's text is its static 0xFFFF
    print("error box: " + narrow(text) + "\n");
    if (found.main_window)
        fail("the main window still exists while the error box shows");
    PostMessageW(found.box, WM_COMMAND, IDOK, 0);
    wait_for_end(program, seconds, "OK in the error box");
}

RECT client_rect_of(HWND control, HWND root)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string describe(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

void check_layout(const Program& program)
{
    std::vector<std::string> faults;
    const auto expect = [&](bool holds, const std::string& what) {
        if (!holds)
            faults.push_back(what);
    };
    const auto& c = program.controls;
    const int dpi = static_cast<int>(GetDpiForWindow(program.root));
    const auto px = [&](int at96) { return MulDiv(at96, dpi, 96); };

    RECT client{};
    GetClientRect(program.root, &client);
    const RECT box = client_rect_of(c.checkbox, program.root);
    const RECT remove = client_rect_of(c.remove_button, program.root);
    const RECT exit = client_rect_of(c.exit_button, program.root);
    const RECT log = client_rect_of(c.output_terminal, program.root);
    print("client " + describe(client) + " dpi " + std::to_string(dpi) + "\ncheckbox " + describe(box) +
          "\nremove " + describe(remove) + "\nexit " + describe(exit) + "\nlog " + describe(log) + "\n");

    expect(c.count == 4, "the window has " + std::to_string(c.count) + " controls, not 4");
    expect(client.right == px(800) && client.bottom == px(500), "the client area is not 800 x 500");

    const auto type = [](HWND button) { return GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK; };
    expect(type(c.checkbox) == BS_AUTOCHECKBOX || type(c.checkbox) == BS_CHECKBOX, "Remove WebView is no check box");
    expect(SendMessageW(c.checkbox, BM_GETCHECK, 0, 0) == BST_CHECKED, "Remove WebView is not ticked at start");
    for (HWND button : {c.remove_button, c.exit_button})
        expect(type(button) == BS_PUSHBUTTON || type(button) == BS_DEFPUSHBUTTON, "Remove or Exit is no push button");

    const LONG log_style = GetWindowLongW(c.output_terminal, GWL_STYLE);
    expect(log_style & ES_MULTILINE, "the log is not multi-line");
    expect(log_style & WS_VSCROLL, "the log has no vertical scroll bar");
    expect(!(log_style & WS_HSCROLL), "the log has a horizontal scroll bar");
    expect(!(log_style & ES_READONLY), "the log is read-only");
    expect(text_of(c.output_terminal).empty(), "the log is not empty at start");

    expect(box.top == px(2), "the check box is not 2 px below the top");
    expect(remove.top == box.bottom + px(4), "Remove is not 4 px below the check box");
    expect(exit.top == remove.bottom + px(4), "Exit is not 4 px below Remove");
    expect(log.top == exit.bottom + px(7), "the log is not 7 px below Exit");
    for (const auto& [name, r] : {std::pair{"check box", box}, std::pair{"Remove", remove}, std::pair{"Exit", exit}}) {
        expect(std::abs(r.left + r.right - client.right) <= 1, std::string(name) + " is not centred");
        expect(r.right - r.left < client.right / 2, std::string(name) + " is stretched");
    }
    expect(log.left == 0 && log.right == client.right, "the log does not span the whole width");
    expect(log.bottom <= client.bottom - px(5), "the log reaches into its 5 px below");
    expect(log.bottom - log.top > px(100), "the log is too short to be the space left");

    if (!faults.empty()) {
        std::string all;
        for (const auto& fault : faults)
            all += "\n  " + fault;
        fail("layout:" + all);
    }
    print("layout: ok\n");
}

void click(HWND button)
{
    // Posted, not sent: Remove runs the whole removal inside the click's handler.
    if (!PostMessageW(button, BM_CLICK, 0, 0))
        fail("PostMessage BM_CLICK failed");
}

void untick(const Program& program)
{
    HWND box = program.controls.checkbox;
    SendMessageW(box, BM_CLICK, 0, 0);
    if (SendMessageW(box, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
        fail("Remove WebView is still ticked after a click");
    print("untick: ok\n");
}

void remove(const Program& program)
{
    // A run must clear what the user typed; a line here also tells the new run's log from the last one's.
    SendMessageW(program.controls.output_terminal, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed_text));
    click(program.controls.remove_button);
}

void press(const Program& program, int clicks)
{
    for (int i = 0; i < clicks; ++i)
        click(program.controls.remove_button);
}

// True when text holds wanted at the start of a line (the log's first, or after a line break).
bool has_at_line_start(const std::wstring& text, const std::wstring& wanted)
{
    for (auto at = text.find(wanted); at != std::wstring::npos; at = text.find(wanted, at + 1)) {
        if (at == 0 || text[at - 1] == L'\r' || text[at - 1] == L'\n')
            return true;
    }
    return false;
}

// Waits until the log holds text; with line_start, at the start of a line, so that a name that
// merely holds it further in (a Run value named to look like the last line, say) is not taken.
void wait_text(const Program& program, const std::wstring& text, int seconds, bool line_start = false)
{
    const DWORD until = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    const auto seen = [&] {
        const std::wstring log = text_of(program.controls.output_terminal);
        return line_start ? has_at_line_start(log, text) : log.find(text) != std::wstring::npos;
    };
    while (!seen()) {
        if (WaitForSingleObject(program.process.h, 0) == WAIT_OBJECT_0)
            fail("the program ended while waiting for \"" + narrow(text) + "\"");
        if (static_cast<LONG>(GetTickCount() - until) > 0) {
            print("log so far:\n" + narrow(text_of(program.controls.output_terminal)) + "\n");
            fail("no \"" + narrow(text) + "\" in the log within " + std::to_string(seconds) + " s");
        }
        Sleep(100);
    }
}

// Milliseconds since an earlier GetTickCount.
DWORD since(DWORD start)
{
    return GetTickCount() - start;
}

// The window is never taken for hung while the run pauses or waits for a child: every few tenths
// of a second, a message sent to it is answered and its log view, invalidated, is painted again.
void answering(const Program& program, int limit_ms, int seconds)
{
    const auto limit = static_cast<DWORD>(limit_ms);
    const DWORD until = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    const HWND view = program.controls.output_terminal;
    DWORD longest_answer = 0;
    DWORD longest_paint = 0;
    int looks = 0;
    while (!has_at_line_start(text_of(view), L"Finished!")) {
        if (WaitForSingleObject(program.process.h, 0) == WAIT_OBJECT_0)
            fail("the program ended before \"Finished!\"");
        if (static_cast<LONG>(GetTickCount() - until) > 0)
            fail("no \"Finished!\" in the log within " + std::to_string(seconds) + " s");
        ++looks;
        DWORD start = GetTickCount();
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(program.root, WM_NULL, 0, 0, SMTO_NORMAL, limit, &answer))
            fail("the window did not answer WM_NULL within " + std::to_string(limit) + " ms (look " +
                 std::to_string(looks) + ")");
        longest_answer = std::max(longest_answer, since(start));

        start = GetTickCount();
        RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
        while (GetUpdateRect(view, nullptr, FALSE)) {
            if (since(start) > limit)
                fail("the log view was not painted within " + std::to_string(limit) + " ms of being invalidated (look " +
                     std::to_string(looks) + ")");
            Sleep(10);
        }
        longest_paint = std::max(longest_paint, since(start));
        Sleep(200);
    }
    print("answering: " + std::to_string(looks) + " looks, longest answer " + std::to_string(longest_answer) +
          " ms, longest paint " + std::to_string(longest_paint) + " ms\n");
}

std::string colour_name(const CHARFORMAT2W& format, const CHARFORMAT2W& default_format)
{
    if ((format.dwEffects & CFE_AUTOCOLOR) ||
        (!(default_format.dwEffects & CFE_AUTOCOLOR) && format.crTextColor == default_format.crTextColor))
        return {};
    const COLORREF c = format.crTextColor;
    if (c == RGB(0x00, 0x80, 0x00))
        return "green";
    if (c == RGB(0xFF, 0x00, 0x00))
        return "red";
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return hex;
}

void dump(const Program& program)
{
    HWND log = program.controls.output_terminal;
    const LRESULT top_line = SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0);
    print("top line: " + std::to_string(top_line) + "\n");

    // Character positions count a paragraph break as one character, as EM_GETTEXTEX gives it by default.
    RemoteMemory memory(program.process.h, 1 << 20);
    GETTEXTLENGTHEX length_request{GTL_NUMCHARS | GTL_PRECISE, 1200};
    memory.write(length_request);
    const auto length = static_cast<size_t>(SendMessageW(log, EM_GETTEXTLENGTHEX, memory.address(), 0));
    if (length * 2 + 4096 > (1 << 20))
        fail("the log is too long to read");

    GETTEXTEX text_request{};
    text_request.cb = static_cast<DWORD>((length + 1) * sizeof(wchar_t));
    text_request.flags = GT_DEFAULT;
    text_request.codepage = 1200;
    memory.write(text_request);
    const size_t text_offset = 4096;
    SendMessageW(log, EM_GETTEXTEX, memory.address(), memory.address() + text_offset);
    std::wstring text(length, L'\0');
    memory.read(text.data(), length * sizeof(wchar_t), text_offset);

    CHARRANGE saved{};
    memory.write(saved);
    SendMessageW(log, EM_EXGETSEL, 0, memory.address());
    memory.read(&saved, sizeof saved);

    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    memory.write(format);
    SendMessageW(log, EM_GETCHARFORMAT, SCF_DEFAULT, memory.address());
    CHARFORMAT2W default_format{};
    memory.read(&default_format, sizeof default_format);

    std::string out;
    std::string open;
    for (size_t i = 0; i < length; ++i) {
        memory.write(CHARRANGE{static_cast<LONG>(i), static_cast<LONG>(i + 1)});
        SendMessageW(log, EM_EXSETSEL, 0, memory.address());
        memory.write(format, 64);
        SendMessageW(log, EM_GETCHARFORMAT, SCF_SELECTION, memory.address() + 64);
        CHARFORMAT2W got{};
        memory.read(&got, sizeof got, 64);
        const std::string colour = colour_name(got, default_format);
        if (colour != open) {
            if (!open.empty())
                out += "</" + open + ">";
            if (!colour.empty())
                out += "<" + colour + ">";
            open = colour;
        }
        out += text[i] == L'\r' ? "\n" : narrow(std::wstring_view(&text[i], 1));
    }
    if (!open.empty())
        out += "</" + open + ">";

    // Put the selection and the scroll position back, so a later screenshot shows what the run left.
    memory.write(saved);
    SendMessageW(log, EM_EXSETSEL, 0, memory.address());
    const LRESULT now_top = SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageW(log, EM_LINESCROLL, 0, top_line - now_top);
    print("--- log ---\n" + out + "\n--- end ---\n");
}

void wait_for_end(const Program& program, int seconds, const std::string& after)
{
    if (WaitForSingleObject(program.process.h, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0)
        fail("the program did not end within " + std::to_string(seconds) + " s of " + after);
    DWORD status = 0;
    GetExitCodeProcess(program.process.h, &status);
    print("exit status: " + std::to_string(status) + "\n");
}

void exit_program(const Program& program, int seconds)
{
    click(program.controls.exit_button);
    wait_for_end(program, seconds, "Exit");
}

void close_window(const Program& program, int seconds)
{
    if (!PostMessageW(program.root, WM_CLOSE, 0, 0))
        fail("PostMessage WM_CLOSE failed");
    wait_for_end(program, seconds, "WM_CLOSE");
}

void end_session(const Program& program)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(program.root, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000, &answer))
        fail("the program did not answer WM_QUERYENDSESSION within 20 s");
    if (!SendMessageTimeoutW(program.root, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000, &answer))
        fail("the program did not answer WM_ENDSESSION within 20 s");
    TerminateProcess(program.process.h, 0);
    WaitForSingleObject(program.process.h, 20000);
    print("session ended\n");
}

int number(const char* text)
{
    return std::atoi(text);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        fail("usage: driver --start PROGRAM COMMAND... | driver --attach COMMAND...");
    Program program;
    int next = 2;
    if (std::string(argv[1]) == "--start-failing" && argc == 5 && std::string(argv[3]) == "error-box") {
        expect_error_box(program, start_process(program, widen(argv[2]).c_str()), number(argv[4]));
        return 0;
    }
    if (std::string(argv[1]) == "--start-quiet" && argc >= 4) {
        std::wstring arguments;
        for (int i = 4; i < argc; ++i)
            arguments += L" \"" + widen(argv[i]) + L"\"";
        watch_quiet_run(program, start_process(program, widen(argv[3]).c_str(), arguments), number(argv[2]));
        return 0;
    }
    if (std::string(argv[1]) == "--start" && argc >= 3) {
        start(program, widen(argv[2]).c_str());
        next = 3;
    } else if (std::string(argv[1]) == "--attach") {
        find_window(program, 0, 10);
    } else {
        fail("the first argument is --start PROGRAM or --attach");
    }

    for (int i = next; i < argc; ++i) {
        const std::string command = argv[i];
        const auto argument = [&]() -> const char* {
            if (i + 1 >= argc)
                fail(command + " needs an argument");
            return argv[++i];
        };
        if (command == "layout") {
            check_layout(program);
        } else if (command == "untick") {
            untick(program);
        } else if (command == "remove") {
            remove(program);
        } else if (command == "press") {
            press(program, number(argument()));
        } else if (command == "wait-text") {
            const std::wstring text = widen(argument());
            wait_text(program, text, number(argument()));
        } else if (command == "wait-finished") {
            wait_text(program, L"Finished!", number(argument()), true);
        } else if (command == "answering") {
            const int limit = number(argument());
            answering(program, limit, number(argument()));
        } else if (command == "sleep") {
            Sleep(static_cast<DWORD>(number(argument())));
        } else if (command == "dump") {
            dump(program);
        } else if (command == "exit") {
            exit_program(program, number(argument()));
        } else if (command == "close") {
            close_window(program, number(argument()));
        } else if (command == "end-session") {
            end_session(program);
        } else {
            fail("unknown command " + command);
        }
    }
    return 0;
}
