// Expanding %NAME% in text with variables the caller chooses. Pure; no Windows headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexmoor {

// Variables, each a name and its value; names compare as Windows compares them, A..Z letter case
// aside, and the first of a name counts.
using Variables = std::vector<std::pair<std::string, std::string>>;

// text with each %NAME% replaced by its value, in one pass (a value's own % stays); nothing when
// a name between two % is unknown or empty, where Windows would leave the text as it is: such
// text names no place anyone can say. A % with no other after it is text.
std::optional<std::string> expand_environment_strings(std::string_view text, const Variables& variables);

}  // namespace vexmoor
