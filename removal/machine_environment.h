// The variables a path a user's shortcut or shell folder names is expanded with: the machine's
// alone. A user's own variables (HKCU\Environment) are whatever any program of theirs set them to.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/environment_strings.h"
#include "platform/system.h"

namespace vexmoor {

class MachineEnvironment {
public:
    // Windows's fixed folders as the run knows them (it acts only where they are Windows's own:
    // fixed_paths.h), the native Program Files folders as Windows records them, and the system
    // variables of Session Manager\Environment, each expanded with those; one that cannot be is
    // left out. Read once; never fails.
    explicit MachineEnvironment(System& system);

    // Letter case aside, as Windows names variables.
    std::optional<std::string> value(std::string_view name) const;

    // These variables, with more of the caller's in front (a profile's USERPROFILE).
    VariableLookup lookup(std::map<std::string, std::string> more = {}) const;

private:
    std::map<std::string, std::string> values_;  // by lower-case name
};

}  // namespace vexmoor
