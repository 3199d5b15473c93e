// What is left of Edge on the PC once a run is over, or before one: everything a run removes
// and would be missed if it came back, found by the rules with which the run finds it. Looking
// changes nothing; its only children are the package query and the task listing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system.h"
#include "removal/progress_log.h"
#include "removal/what_stays.h"

namespace vexmoor {

// One thing left: what kind ("Browser", "Task", ...) and its name or path as the log shows it.
struct Leftover {
    std::string what;
    std::string name;
    bool operator==(const Leftover&) const = default;
};

// A place the look could not see into (a user's Run key it could not open or read), and why: what
// is there is neither counted as left nor known to be gone.
struct NotLookedAt {
    std::string place;  // as the log shows it
    std::string why;    // the error's own text
    bool operator==(const NotLookedAt&) const = default;
};

// One thing that stays on purpose, as a Leftover is named, and why ("the WebView stays").
struct Kept {
    std::string what;
    std::string name;
    std::string why;
    bool operator==(const Kept&) const = default;
};

// What one look found, each in the run's order, and what it decided stays.
struct EndState {
    std::vector<Leftover> left;
    std::vector<NotLookedAt> not_looked_at;
    std::vector<Kept> kept;
    WhatStays stays;
};

// The WebView counts only when webview_counts (a run told to keep it leaves it by design); what
// stays for the programs that share Edge's parts (the updater, engines in EdgeCore) never counts
// and is named under kept. An error that keeps the whole look from being finished (a query that
// fails, a folder that cannot be listed) throws RunError.
EndState edge_left(System& system, bool webview_counts);

// The bytes on disk that removing the folders a run removes once the browser is gone would give
// back now (with the browser still there, its own folder among them): each file once, and only
// one all of whose names lie in those folders.
std::uint64_t edge_left_on_disk(System& system, const WhatStays& stays);

// "412.3 MB", "1.27 GB".
std::string disk_space(std::uint64_t bytes);

// One line of the end state after a run: "Disk space freed: {size}", the leftover folders it
// removed; and the look's own: "Disk space Edge's folders take: {size}".
void write_space_freed(ProgressLog& log, std::uint64_t bytes);
void write_space_left(ProgressLog& log, std::uint64_t bytes);

// "Left on this PC:" and one line " {what}: {name}" for each; then, for what stays on purpose,
// "Kept:" and one line " {what}: {name} ({why})" for each; then, for places not looked at, "Not
// looked at:" and one line " {place}: {why}" for each. When nothing is left, "Nothing of Edge is
// left on this PC.", or, when a place was not looked at, "Nothing of Edge is left in the places
// looked at." before those lists: the sentence says no more than was seen.
void write_end_state(ProgressLog& log, const EndState& found);

}  // namespace vexmoor
