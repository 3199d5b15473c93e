// The environment every child process starts with: the machine's, and the logon variables
// derived from this program's own token.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vexmoor::win32 {

using EnvironmentSetting = std::pair<std::wstring, std::wstring>;  // name, value

// An environment block as CreateProcessW takes it with CREATE_UNICODE_ENVIRONMENT: `block`'s
// entries with each setting applied in turn, replacing any entry whose name is its own in any
// letter case; sorted by name without regard to case, each entry ending in a NUL and the
// block in one more.
std::wstring merged_environment(const wchar_t* block, const std::vector<EnvironmentSetting>& settings);

// Built at first use and kept for the life of the process. Throws RunError when a part of it
// cannot be found: a child is never started with our own environment instead.
const std::wstring& child_environment();

}  // namespace vexmoor::win32
