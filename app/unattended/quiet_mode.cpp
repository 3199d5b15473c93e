#include "app/unattended/quiet_mode.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "app/startup/caller.h"
#include "app/unattended/default_log.h"
#include "app/startup/elevation.h"
#include "app/program_data/resource_folder.h"
#include "app/unattended/unattended_run.h"
#include "platform/run_error.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_system.h"

namespace vexmoor::app {
namespace {

// A /log path made full from the current folder. It stays as given otherwise: the native view
// of a path in the system folder is taken where it is opened.
std::wstring full_log_path(const std::string& given)
{
    const std::wstring wide = win32::widen_terminated(given);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            win32::throw_error({"cannot use the log path ", given}, GetLastError());
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

}  // namespace

LogFile open_log(const Switches& switches)
{
    if (switches.log_path.empty())
        return create_default_log();
    return replace_log_at(full_log_path(switches.log_path));
}

int run_logged(const Switches& switches, std::string_view doing, bool default_log,
               const std::function<int(System&, PlainTextLog&)>& body)
{
    if (!has_administrator_rights()) {
        write_to_caller("Vexmoor needs administrator rights to " + std::string(doing) +
                        " Microsoft Edge: start it from an elevated prompt or as SYSTEM.\r\n");
        return exit_code::elevation_required;
    }
    LogFile log_file;
    if (default_log || !switches.log_path.empty()) {
        try {
            log_file = open_log(switches);
        } catch (const std::exception& error) {
            write_to_caller(std::string("Vexmoor: ") + error.what() + "\r\n");
            return exit_code::ended_early;
        }
    }

    const auto system = make_win32_system();
    // A log that stops being writable part-way leaves the run to go on: the exit code and the
    // console still tell how it went.
    PlainTextLog log(
        [&](std::string_view text) {
            if (log_file.file) {
                DWORD written = 0;
                WriteFile(log_file.file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            }
        },
        write_to_caller);
    return body(*system, log);
}

int run_quiet(const Switches& switches)
{
    return run_logged(switches, "remove", true, [&](System& system, PlainTextLog& log) {
        ResourceFolder resources;
        return run_unattended(
            system, log,
            [&](const std::string& installer, const std::string& name) { return resources.copy_in(installer, name); },
            !switches.keep_webview, resources);
    });
}

}  // namespace vexmoor::app
