// What a run did that its caller must know, as a value: the log shows the same in red, but a
// caller that decides on it (an exit code) reads this, so that a reworded line changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "removal/progress_log.h"

namespace vexmoor {

struct RunOutcome {
    // The marker or folder still there when the run looked, after " Uninstall Failed!": the
    // installer may finish later, so what is left at the end says more.
    bool browser_uninstall_failed = false;
    bool webview_uninstall_failed = false;
    // Each file the run could not remove and went on without, by its path, in the run's order.
    std::vector<std::string> not_removed;
    // Each place the run could not look into and went on without (a profiles folder a user's
    // program holds sharing nothing), as the log names it.
    std::vector<std::string> not_looked_at;
    // The bytes on disk the removal of Edge's leftover folders gave back.
    std::uint64_t bytes_freed = 0;

    // A later stage's outcome added to this one's.
    RunOutcome& operator+=(const RunOutcome& later);
};

// The red " Not removed: {path}" line, and the file in outcome.
void report_not_removed(ProgressLog& log, RunOutcome& outcome, const std::string& path);

// The red " Not looked at: {place}: {why}" line, and the place in outcome.
void report_not_looked_at(ProgressLog& log, RunOutcome& outcome, const std::string& place, const std::string& why);

}  // namespace vexmoor
