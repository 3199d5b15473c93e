// The run's paths are fixed ("C:\Program Files (x86)\Microsoft\...", "C:\Windows\..."). They are
// Windows's own folders only on 64-bit Windows installed on C:. Elsewhere they name folders that
// any user can make and fill (C: a data disk, or 32-bit Windows, which has no Program Files (x86)),
// and a run there would start and delete what a standard user put in place.
#pragma once

#include <optional>
#include <string>

#include "platform/system.h"
#include "platform/run_error.h"

namespace vexmoor {

// Nothing when Windows's own folders, as Windows names them, are where the fixed paths say and
// Windows is 64-bit; otherwise one sentence saying what differs.
std::optional<std::string> fixed_paths_differ(System& system);

// A run that would not begin on this PC: nothing was changed, and the message says why.
class RunRefused : public RunError {
public:
    using RunError::RunError;
};

}  // namespace vexmoor
