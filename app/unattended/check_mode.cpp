#include "app/unattended/check_mode.h"

#include "app/unattended/quiet_mode.h"
#include "app/unattended/unattended_run.h"

namespace vexmoor::app {

int run_check(const Switches& switches)
{
    // No default log: a look makes no folder.
    return run_logged(switches, "look for", false, [&](System& system, PlainTextLog& log) {
        return check_unattended(system, log, !switches.keep_webview);
    });
}

}  // namespace vexmoor::app
