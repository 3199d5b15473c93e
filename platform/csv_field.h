// The first field of one line of comma-separated values.
#pragma once

#include <string>
#include <string_view>

namespace vexmoor {

// A quoted field may hold commas and doubled quotes ("" stands for one quote).
std::string first_csv_field(std::string_view line);

}  // namespace vexmoor
