/*
 * Reads the line in one pass, with i moving from field to field; one departure from the quoted
 * form gives up the whole line, fields already read included.
 */
#include "platform/csv_field.h"

namespace vexmoor {

std::optional<std::vector<std::string>> quoted_csv_fields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        // Also refuses an empty line and a trailing comma: both leave i at the end where a field
        // must open.
        if (i == line.size() || line[i] != '"')
            return std::nullopt;
        std::string field;
        for (++i;; ++i) {
            if (i == line.size())
                return std::nullopt;  // never closed
            if (line[i] != '"') {
                field += line[i];
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                break;  // the closing quote
            }
        }
        fields.push_back(std::move(field));
        ++i;
        if (i == line.size())
            return fields;
        if (line[i] != ',')
            return std::nullopt;
        ++i;
    }
}

}  // namespace vexmoor
