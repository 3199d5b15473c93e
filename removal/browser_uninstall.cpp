// The browser, its updater, the updater's data and the WebView runtime, through the Edge
// installer in uninstall mode. Success is judged only by whether the installed files are gone.
#include "platform/run_error.h"
#include "removal/log_entry.h"
#include "removal/stages.h"
#include "removal/tools.h"

namespace vexmoor {
namespace {

constexpr const char* updater_exe = R"(C:\Program Files (x86)\Microsoft\EdgeUpdate\MicrosoftEdgeUpdate.exe)";
constexpr const char* webview_folder_path = R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application)";

ProcessRequest installer(const std::string& src, std::vector<std::string> arguments)
{
    ProcessRequest request;
    request.argv = {src};
    request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
    return request;
}

ProcessRequest browser_uninstall(const std::string& src)
{
    return installer(src, {"--uninstall", "--system-level", "--force-uninstall"});
}

void remove_browser(System& system, ProgressLog& log, const std::string& src)
{
    if (!system.exists(edge_install_marker)) {
        write(log, 0, " Not Found", 2, green);
        log.refresh();
        return;
    }
    // The installer runs on by itself; we only watch the marker.
    auto request = browser_uninstall(src);
    request.out = request.err = Stream::discard;
    request.wait = false;
    system.run(request);

    system.pause(3);
    if (!system.exists(edge_install_marker)) {
        write(log, 0, " Successfully Removed", 2, green);
        log.refresh();
        return;
    }
    system.pause(3);
    if (!system.exists(edge_install_marker))
        write(log, 0, " Successfully Removed", 2, green);
    else
        write(log, 0, " Uninstall Failed!", 1, red);
    log.refresh();
}

void remove_updater(System& system, const std::string& src)
{
    if (system.exists(updater_exe)) {
        try {
            system.run(browser_uninstall(src));
        } catch (const StartError&) {
            // An installer that cannot be started here is not worth ending the run for.
        }
        system.pause(3);
    }
    auto rmdir = shell_command(R"(rmdir /q /s "C:\ProgramData\Microsoft\EdgeUpdate")");
    rmdir.out = rmdir.err = Stream::discard;
    system.run(rmdir);
}

void remove_webview_runtime(System& system, ProgressLog& log, const std::string& src)
{
    write(log, 0, "Removing WebView", 1);
    log.refresh();
    if (system.exists(webview_folder_path)) {
        auto request = installer(src, {"--uninstall", "--msedgewebview", "--system-level", "--force-uninstall"});
        request.out = request.err = Stream::discard;
        system.run(request);
        if (system.exists(webview_folder_path))
            write(log, 0, " Uninstall Failed!", 1, red);
        else
            write(log, 0, " Successfully Removed", 2, green);
    } else {
        write(log, 0, " Not Found", 1, green);
    }
    log.refresh();
}

}  // namespace

void uninstall_browser(System& system, ProgressLog& log, const std::string& src, bool remove_webview)
{
    remove_browser(system, log, src);
    remove_updater(system, src);
    if (remove_webview)
        remove_webview_runtime(system, log, src);
}

}  // namespace vexmoor
