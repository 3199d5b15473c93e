// Administrator rights: the check, and starting again through the elevation prompt.
#pragma once

namespace vexmoor::app {

bool has_administrator_rights();

// Asks Windows to start this exe again with administrator rights and the relaunch marker
// (see Switches::relaunched), then ends this process at
// once with status 0, whatever the answer; nothing is cleaned up. Throws std::runtime_error,
// before anything is asked, when shell32 cannot be loaded.
[[noreturn]] void relaunch_elevated();

// The relaunched instance still has no rights: elevation is not available to this user.
void report_missing_rights();

}  // namespace vexmoor::app
