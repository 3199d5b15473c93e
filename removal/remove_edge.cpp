#include "removal/remove_edge.h"

#include "removal/edge_installers.h"
#include "removal/firewall_rules.h"
#include "removal/fixed_paths.h"
#include "removal/leftovers.h"
#include "removal/log_entry.h"
#include "removal/shown_browser.h"
#include "removal/stages.h"

namespace vexmoor {

RunOutcome remove_edge(System& system, ProgressLog& log, const CopyInstaller& copy_installer,
                       const std::function<bool()>& webview_var, MadeRecord& made)
{
    log.clear();
    if (const auto differs = fixed_paths_differ(system)) {
        log.define_tag(red, "#FF0000");
        write(log, 0, *differs, 1, red);
        throw RunRefused(*differs);
    }
    write(log, 0, "Removing Edge", 1);
    log.refresh();
    log.define_tag(green, "#008000");
    log.define_tag(red, "#FF0000");

    // src is set where the run first needs an installer: looked for on the PC, then copied.
    EdgeInstallers installers(system, copy_installer);
    const bool remove_webview = webview_var();

    auto [outcome, stays] = uninstall_browser(system, log, installers, remove_webview, made);

    write(log, 1, "Removing Appx Packages", 1);
    log.refresh();
    remove_store_packages(system, log);

    write(log, 1, "Removing Other", 1);
    log.refresh();
    outcome += remove_autostart_tasks_services(system, log, stays);
    outcome += remove_files_and_folders(system, log);
    outcome += remove_shown_browser(system, log);
    // The end of the files stage: what Microsoft's uninstall left, once the browser is gone.
    outcome += remove_leftovers(system, log, stays);
    // Last: a rule is judged by whether its program is there once every other stage is done.
    remove_firewall_rules(system, log);

    // The event loop draws this one: no refresh.
    write(log, 2, "Finished!", 1, green);
    return outcome;
}

}  // namespace vexmoor
