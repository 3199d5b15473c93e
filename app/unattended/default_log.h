// The log of /quiet where no /log names one: %SystemRoot%\Logs\Vexmoor\vexmoor.log. In
// Windows's own log folder only Administrators, SYSTEM and TrustedInstaller can make anything,
// so no user can have put a folder, a link or a file of theirs where ours go.
#pragma once

#include "app/unattended/log_file.h"

namespace vexmoor::app {

// Vexmoor under the Windows folder's Logs, made private as our folders under ProgramData are
// when it is missing, and held; the last run's log is then deleted and the new one made, both
// relative to it. Throws RunError.
LogFile create_default_log();

}  // namespace vexmoor::app
