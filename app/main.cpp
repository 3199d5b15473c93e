// The program's entry: start-up in the order the window, the rights check and the controls
// need, then the event loop.
#include <windows.h>

#include <exception>

#include "app/startup/caller.h"
#include "app/unattended/check_mode.h"
#include "app/startup/elevation.h"
#include "app/window/main_window.h"
#include "app/window/message_loop.h"
#include "app/window/startup_marks.h"
#include "app/unattended/quiet_mode.h"
#include "app/startup/start_decision.h"
#include "app/startup/switches.h"
#include "app/unattended/unattended_run.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_system.h"

namespace {

// DLLs that load later on demand come from the system folder only, never from the exe's own
// folder, where a download may have left a planted one. Windows 7 without its 2011 loader
// update lacks the call: there at least the current folder goes out of the search.
void restrict_dll_search()
{
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (!set_default || !set_default(LOAD_LIBRARY_SEARCH_SYSTEM32))
        SetDllDirectoryW(L"");
}

// A backstop for every path the run opens where users write: where Windows offers it (Windows 11
// 22H2 and later), this process follows no junction or mount point that a non-administrator
// made. Older Windows knows neither the call nor the policy; that is no error.
void distrust_redirections_users_made()
{
    using SetProcessMitigationPolicyFn = BOOL(WINAPI*)(PROCESS_MITIGATION_POLICY, PVOID, SIZE_T);
    const auto set_policy = reinterpret_cast<SetProcessMitigationPolicyFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetProcessMitigationPolicy")));
    // ProcessRedirectionTrustPolicy and its EnforceRedirectionTrust bit: newer than these headers.
    constexpr auto redirection_trust = static_cast<PROCESS_MITIGATION_POLICY>(16);
    DWORD enforce = 0x1;
    if (set_policy)
        set_policy(redirection_trust, &enforce, sizeof(enforce));
}

int start(HINSTANCE instance, int show_command, bool relaunched)
{
    using namespace vexmoor;

    app::MainWindow window;
    app::create_root(window, instance);

    switch (decide_start(app::has_administrator_rights(), relaunched)) {
    case start_action::relaunch:
        app::relaunch_elevated();  // does not return
    case start_action::refuse:
        app::report_missing_rights();
        DestroyWindow(window.root);
        return 1;
    case start_action::run:
        break;
    }

    window.webview_var = true;
    window.system = make_win32_system();
    app::place_controls(window, show_command);
    return app::run_message_loop();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command)
{
    using namespace vexmoor;
    app::mark_startup(app::StartupMark::entry);
    restrict_dll_search();
    distrust_redirections_users_made();
    const ParsedSwitches parsed = parse_switches(app::program_arguments());
    if (parsed.switches.usage) {
        app::write_to_caller(usage_text);
        return exit_code::success;
    }
    if (!parsed.error.empty()) {
        app::write_to_caller("Vexmoor: " + parsed.error + "\r\n\r\n" + usage_text);
        return exit_code::invalid_parameter;
    }
    if (parsed.switches.quiet)
        return app::run_quiet(parsed.switches);
    if (parsed.switches.check)
        return app::run_check(parsed.switches);
    try {
        return start(instance, show_command, parsed.switches.relaunched);
    } catch (const std::exception& error) {
        // Only start-up gets here (the run keeps its errors to itself), so there is no window
        // to speak through.
        MessageBoxW(nullptr, vexmoor::win32::widen(error.what()).c_str(), L"Vexmoor", MB_OK | MB_ICONERROR);
        return 1;
    }
}
