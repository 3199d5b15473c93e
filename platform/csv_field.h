// The fields of one line of comma-separated values, as Windows's tools write them: each field
// in quotes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexmoor {

// Every field of a line in which each field is quoted, fields are separated by one comma, and a
// quote inside a field is doubled ("" stands for one quote). Nothing for any other line: an
// unquoted field, a quote that is neither doubled nor closing, anything but a comma after a
// closing quote, a field left open at the line's end.
std::optional<std::vector<std::string>> quoted_csv_fields(std::string_view line);

}  // namespace vexmoor
