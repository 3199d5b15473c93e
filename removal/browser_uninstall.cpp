// The browser, its updater, the updater's data and the WebView runtime, through the Edge
// installers the PC holds, in uninstall mode. Success is judged only by whether the installed
// files are gone.
#include "platform/run_error.h"
#include "removal/log_entry.h"
#include "removal/msi_uninstall.h"
#include "removal/stages.h"
#include "removal/tools.h"

namespace vexmoor {
namespace {

// Outside the European Economic Area Microsoft's installer refuses to uninstall the browser
// (exit 93, nothing removed) unless the old, pre-Chromium Edge's executable stands where
// Windows 10 kept it. An empty one is made before the first installer starts, and what was
// made goes again when the stage ends, however it ends. What was there before is never
// touched here. Nothing of this is logged, and a file that cannot be made is no error: the
// installer then decides as it would have.
//
// A run that ends without unwinding (the time limit, a shutdown, a crash) cannot remove what it
// made, so each part is noted in the program's private folder once made and forgotten once gone:
// the next run takes over what an ended run noted and removes it before anything else, and only
// that.
class LegacyEdgeFile {
public:
    LegacyEdgeFile(System& system, MadeRecord& record) : system_(system), record_(record)
    {
        remove_what_ended_runs_left();
    }
    LegacyEdgeFile(const LegacyEdgeFile&) = delete;
    LegacyEdgeFile& operator=(const LegacyEdgeFile&) = delete;

    ~LegacyEdgeFile()
    {
        try {
            // Through its own handle, opened for backup: a file that the restore privilege made in
            // a folder whose rules refuse administrators can only be deleted so.
            if (made_file_) {
                system_.remove_plain_file(legacy_edge_file);
                record_.forget(Made::legacy_file);
            }
            if (made_folder_) {
                system_.remove_empty_folder(legacy_edge_folder);
                record_.forget(Made::legacy_folder);
            }
        } catch (const std::exception&) {
            // What cannot go stays (the folder, when something else put files in it meanwhile),
            // noted for a later run: the stage's end is no place to end the run.
        }
    }

    // Both creates fail on anything that stands there already, so nothing there is ever opened.
    void put_in_place()
    {
        if (tried_)
            return;
        tried_ = true;
        if (!made_folder_)
            made_folder_ = make(Made::legacy_folder);
        if (!made_file_)
            made_file_ = make(Made::legacy_file);
    }

private:
    // Made, then noted: a note never names what stood there before.
    bool make(Made what)
    {
        try {
            if (what == Made::legacy_folder)
                system_.create_folder(legacy_edge_folder);
            else
                system_.create_empty_file(legacy_edge_file);
        } catch (const RunError&) {
            return false;
        }
        record_.note(what);
        return true;
    }

    // The file first, then the folder, which then holds nothing of a run's. A file that cannot go
    // now (some program holds it) is this run's from here on, and its folder with it: noted anew,
    // they go when the stage ends, or stay noted for a later run. A folder that cannot go holds
    // another's files now, and stays theirs.
    void remove_what_ended_runs_left()
    {
        bool file_noted = false;
        bool folder_noted = false;
        for (const Made what : record_.take_left_by_ended_runs())
            (what == Made::legacy_file ? file_noted : folder_noted) = true;
        if (file_noted) {
            try {
                system_.remove_plain_file(legacy_edge_file);
            } catch (const RunError&) {
                made_file_ = true;
                record_.note(Made::legacy_file);
                if (folder_noted) {
                    made_folder_ = true;
                    record_.note(Made::legacy_folder);
                }
                return;
            }
        }
        if (folder_noted) {
            try {
                system_.remove_empty_folder(legacy_edge_folder);
            } catch (const RunError&) {
            }
        }
    }

    System& system_;
    MadeRecord& record_;
    bool tried_ = false;
    bool made_folder_ = false;
    bool made_file_ = false;
};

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

ProcessResult start_installer(System& system, LegacyEdgeFile& legacy_edge, const ProcessRequest& request)
{
    legacy_edge.put_in_place();
    return system.run(request);
}

// True when the browser's marker is still there at the last look.
bool remove_browser(System& system, ProgressLog& log, LegacyEdgeFile& legacy_edge, EdgeInstallers& installers)
{
    if (!system.exists(edge_install_marker)) {
        write(log, 0, " Not Found", 2, green);
        log.refresh();
        return false;
    }
    // An MSI install goes through Windows Installer first, or its record outlives the browser;
    // what it runs is Microsoft's installer, which wants the old Edge's file as well. The
    // browser's installer is copied before: the MSI's uninstall takes the folder that holds it,
    // and the updater's uninstall still needs it. None found is for the browser's own start to
    // tell, should it still be needed.
    uninstall_edge_msi(system, [&] {
        try {
            installers.browser();
        } catch (const StartError&) {
        }
        legacy_edge.put_in_place();
    });
    if (!system.exists(edge_install_marker)) {
        write(log, 0, " Successfully Removed", 2, green);
        log.refresh();
        return false;
    }
    // The installer runs on by itself; we only watch the marker.
    auto request = browser_uninstall(installers.browser());
    request.out = request.err = Stream::discard;
    request.wait = false;
    start_installer(system, legacy_edge, request);

    system.pause(3);
    if (!system.exists(edge_install_marker)) {
        write(log, 0, " Successfully Removed", 2, green);
        log.refresh();
        return false;
    }
    system.pause(3);
    const bool failed = system.exists(edge_install_marker);
    if (failed)
        write(log, 0, " Uninstall Failed!", 1, red);
    else
        write(log, 0, " Successfully Removed", 2, green);
    log.refresh();
    return failed;
}

void remove_updater(System& system, LegacyEdgeFile& legacy_edge, EdgeInstallers& installers)
{
    if (system.exists(updater_exe)) {
        try {
            // The browser's copy: its original went with the browser in step A.
            start_installer(system, legacy_edge, browser_uninstall(installers.browser()));
        } catch (const StartError&) {
            // An installer that cannot be started here, or none found, is not worth ending the
            // run for.
        }
        system.pause(3);
    }
    auto rmdir = shell_command("rmdir /q /s \"" + updater_data_folder + "\"");
    rmdir.out = rmdir.err = Stream::discard;
    system.run(rmdir);
}

// True when the WebView's folder is still there after its installer ended.
bool remove_webview_runtime(System& system, ProgressLog& log, LegacyEdgeFile& legacy_edge, EdgeInstallers& installers)
{
    write(log, 0, "Removing WebView", 1);
    log.refresh();
    bool failed = false;
    if (system.exists(edge_webview_folder)) {
        auto request =
            installer(installers.webview(), {"--uninstall", "--msedgewebview", "--system-level", "--force-uninstall"});
        request.out = request.err = Stream::discard;
        start_installer(system, legacy_edge, request);
        failed = system.exists(edge_webview_folder);
        if (failed)
            write(log, 0, " Uninstall Failed!", 1, red);
        else
            write(log, 0, " Successfully Removed", 2, green);
    } else {
        write(log, 0, " Not Found", 1, green);
    }
    log.refresh();
    return failed;
}

}  // namespace

UninstallOutcome uninstall_browser(System& system, ProgressLog& log, EdgeInstallers& installers, bool remove_webview,
                                   MadeRecord& made)
{
    RunOutcome outcome;
    LegacyEdgeFile legacy_edge(system, made);
    outcome.browser_uninstall_failed = remove_browser(system, log, legacy_edge, installers);
    if (remove_webview)
        outcome.webview_uninstall_failed = remove_webview_runtime(system, log, legacy_edge, installers);
    // After the WebView's turn, which decides whether the updater stays with it. The updater's
    // steps write nothing, so the log reads as it would in the other order.
    auto stays = decide_what_stays(system);
    if (!stays.updater_stays())
        remove_updater(system, legacy_edge, installers);
    return {outcome, stays};
}

}  // namespace vexmoor
