#include "removal/run_outcome.h"

#include "platform/text.h"
#include "removal/log_entry.h"

namespace vexmoor {

RunOutcome& RunOutcome::operator+=(const RunOutcome& later)
{
    browser_uninstall_failed = browser_uninstall_failed || later.browser_uninstall_failed;
    webview_uninstall_failed = webview_uninstall_failed || later.webview_uninstall_failed;
    not_removed.insert(not_removed.end(), later.not_removed.begin(), later.not_removed.end());
    not_looked_at.insert(not_looked_at.end(), later.not_looked_at.begin(), later.not_looked_at.end());
    bytes_freed += later.bytes_freed;
    return *this;
}

void report_not_removed(ProgressLog& log, RunOutcome& outcome, const std::string& path)
{
    write_failed_detail(log, "Not removed: " + with_visible_escapes(path));
    outcome.not_removed.push_back(path);
}

void report_not_looked_at(ProgressLog& log, RunOutcome& outcome, const std::string& place, const std::string& why)
{
    write_failed_detail(log, "Not looked at: " + with_visible_escapes(place) + ": " + with_visible_escapes(why));
    outcome.not_looked_at.push_back(place);
}

}  // namespace vexmoor
