#include "removal/run_outcome.h"

#include "platform/text.h"
#include "removal/log_entry.h"

namespace vexmoor {

RunOutcome& RunOutcome::operator+=(const RunOutcome& later)
{
    browser_uninstall_failed = browser_uninstall_failed || later.browser_uninstall_failed;
    webview_uninstall_failed = webview_uninstall_failed || later.webview_uninstall_failed;
    not_removed.insert(not_removed.end(), later.not_removed.begin(), later.not_removed.end());
    bytes_freed += later.bytes_freed;
    return *this;
}

void report_not_removed(ProgressLog& log, RunOutcome& outcome, const std::string& path)
{
    write_failed_detail(log, "Not removed: " + with_visible_escapes(path));
    outcome.not_removed.push_back(path);
}

}  // namespace vexmoor
