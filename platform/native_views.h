// Under WOW64 Windows shows a 32-bit program its own copy of the system folder; the native
// one, which a person sees in Explorer, is reached through an alias. Pure text, no Windows.
#pragma once

#include <string>
#include <string_view>

namespace vexmoor {

struct SystemViews {
    std::string system_folder;  // as this process names it, e.g. C:\Windows\System32
    std::string native_alias;   // C:\Windows\Sysnative under WOW64; empty where there is one view
};

// path with a leading system folder (any letter case) replaced by the native alias; any
// other path, and every path where there is one view, as it is.
std::string native_path(const SystemViews& views, std::string_view path);

}  // namespace vexmoor
