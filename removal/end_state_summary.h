// One line that sums up what is left, for a tool that shows only so much of a script's output
// (Intune's portal shows 2,048 characters): "No Edge left", or "Edge left: 3 (Browser, Task,
// Service)", the count of items and their kinds, each kind once, in the list's order. Nothing
// left where places were not looked at is "No Edge left in the places looked at (2 not looked
// at)": a script that passes the line on must not read it as nothing left.
#pragma once

#include <string>
#include <vector>

#include "removal/end_state.h"

namespace vexmoor {

std::string end_state_summary(const EndState& found);

}  // namespace vexmoor
