// Administrator rights: the check, and starting again through the elevation prompt.
#pragma once

namespace vexmoor::app {

bool has_administrator_rights();

// Whether this instance was started by relaunch_elevated (its command line carries the marker).
bool started_by_relaunch();

// Asks Windows to start this exe again with administrator rights, then ends this process at
// once with status 0, whatever the answer; nothing is cleaned up.
[[noreturn]] void relaunch_elevated();

// The relaunched instance still has no rights: elevation is not available to this user.
void report_missing_rights();

}  // namespace vexmoor::app
