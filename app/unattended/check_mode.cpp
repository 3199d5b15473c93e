#include "app/unattended/check_mode.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "app/startup/caller.h"
#include "app/startup/elevation.h"
#include "app/unattended/quiet_mode.h"
#include "app/unattended/unattended_run.h"
#include "platform/win32/win32_system.h"

namespace vexmoor::app {

int run_check(const Switches& switches)
{
    if (!has_administrator_rights()) {
        write_to_caller("Vexmoor needs administrator rights to look for Microsoft Edge: start it from an elevated "
                        "prompt or as SYSTEM.\r\n");
        return exit_code::elevation_required;
    }
    // No default log: a look makes no folder.
    LogFile log_file;
    if (!switches.log_path.empty()) {
        try {
            log_file = open_log(switches);
        } catch (const std::exception& error) {
            write_to_caller(std::string("Vexmoor: ") + error.what() + "\r\n");
            return exit_code::ended_early;
        }
    }

    const auto system = make_win32_system();
    PlainTextLog log([&](std::string_view text) {
        if (log_file.file) {
            DWORD written = 0;
            WriteFile(log_file.file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        }
        write_to_caller(text);
    });
    return check_unattended(*system, log, !switches.keep_webview);
}

}  // namespace vexmoor::app
