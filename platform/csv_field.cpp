#include "platform/csv_field.h"

namespace vexmoor {

std::string first_csv_field(std::string_view line)
{
    if (line.empty() || line.front() != '"')
        return std::string(line.substr(0, line.find(',')));

    std::string field;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] != '"') {
            field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
        } else {
            break;  // the closing quote
        }
    }
    return field;
}

}  // namespace vexmoor
