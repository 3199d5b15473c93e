// Edge installed from Microsoft's enterprise MSI: Windows Installer keeps its own record of it,
// and a later install from the MSI fails while that record is there, so the MSI product is
// uninstalled through Windows Installer before Edge's installer runs.
#pragma once

#include <functional>

#include "platform/system.h"

namespace vexmoor {

// How long one MSI uninstall is waited for at most; one still running then runs on by itself.
inline constexpr int msi_uninstall_limit_seconds = 15 * 60;

// For each MSI record of Edge: before_start, then msiexec /x {product code} /qn /norestart from
// the system folder, hidden, waited for (see msi_uninstall_limit_seconds). Its result is not
// used: what the browser's marker shows afterwards decides. One that cannot be started is passed
// by.
void uninstall_edge_msi(System& system, const std::function<void()>& before_start);

}  // namespace vexmoor
