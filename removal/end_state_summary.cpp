#include "removal/end_state_summary.h"

#include <algorithm>

namespace vexmoor {

std::string end_state_summary(const EndState& found)
{
    const auto& left = found.left;
    if (left.empty() && found.not_looked_at.empty())
        return "No Edge left";
    if (left.empty())
        return "No Edge left in the places looked at (" + std::to_string(found.not_looked_at.size()) + " not looked at)";
    // The kinds are the look's own few words, never a name from the PC: the line stays short
    // however much is left.
    std::vector<std::string> kinds;
    for (const auto& item : left) {
        if (std::find(kinds.begin(), kinds.end(), item.what) == kinds.end())
            kinds.push_back(item.what);
    }
    std::string line = "Edge left: " + std::to_string(left.size()) + " (";
    for (std::size_t i = 0; i < kinds.size(); ++i)
        line += (i ? ", " : "") + kinds[i];
    return line + ")";
}

}  // namespace vexmoor
