#include "platform/environment_strings.h"

#include "platform/text.h"

namespace vexmoor {

std::optional<std::string> expand_environment_strings(std::string_view text, const Variables& variables)
{
    std::string expanded;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto open = text.find('%', at);
        const auto close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            expanded += text.substr(at);
            break;
        }
        expanded += text.substr(at, open - at);
        const auto name = text.substr(open + 1, close - open - 1);
        const std::string* value = nullptr;
        for (const auto& [known, its_value] : variables) {
            if (!value && !name.empty() && same_ignoring_ascii_case(known, name))
                value = &its_value;
        }
        if (!value)
            return std::nullopt;
        expanded += *value;
        at = close + 1;
    }
    return expanded;
}

}  // namespace vexmoor
