// The variables a path that a user's shortcut or shell folder names is expanded with: the
// machine's alone. A user's own variables (HKCU\Environment) are whatever any program of theirs
// set them to.
#pragma once

#include "platform/environment_strings.h"
#include "platform/system.h"

namespace vexmoor {

// Windows's fixed folders as the run knows them (it acts only where they are Windows's own:
// fixed_paths.h), the native Program Files folders as Windows records them, then the system
// variables of Session Manager\Environment, each expanded with those (one that cannot be is left
// out, and none replaces them). Never fails.
Variables machine_variables(System& system);

}  // namespace vexmoor
