// Expanding %NAME% in text with variables the caller chooses. Pure; no Windows headers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vexmoor {

// The value of a variable by its name; nothing for a name it does not know.
using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

// text with each %NAME% replaced by its value, in one pass (a value's own % stays); nothing when
// a name between two % is unknown or empty, where Windows would leave the text as it is: such
// text names no place anyone can say. A % with no other after it is text.
std::optional<std::string> expand_environment_strings(std::string_view text, const VariableLookup& lookup);

}  // namespace vexmoor
