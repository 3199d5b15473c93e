#include "removal/msi_uninstall.h"

#include "platform/run_error.h"
#include "removal/leftovers.h"
#include "removal/tools.h"

namespace vexmoor {

void uninstall_edge_msi(System& system, const std::function<void()>& before_start)
{
    for (const auto& code : edge_msi_product_codes(system)) {
        before_start();
        auto request = console_tool(system, {"msiexec", "/x", code, "/qn", "/norestart"});
        request.wait_limit_seconds = msi_uninstall_limit_seconds;
        try {
            system.run(request);
        } catch (const StartError&) {
            // Edge's own installer still runs next, as on a PC without the MSI.
        }
    }
}

}  // namespace vexmoor
