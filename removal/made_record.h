// What a run makes outside its own folders for Microsoft's installer (the old Edge's file and its
// folder), noted in the program's private folder while it stands: what a run stopped short (the
// time limit, a shutdown, a crash) could not remove, the next run does, and nothing else.
#pragma once

#include <vector>

namespace vexmoor {

enum class Made { legacy_folder, legacy_file };

class MadeRecord {
public:
    virtual ~MadeRecord() = default;
    // What runs that have ended noted and did not forget; what a running one noted is its own.
    // Never fails: a note that cannot be read is none.
    virtual std::vector<Made> left_by_ended_runs() = 0;
    // This run made what. Throws RunError when it cannot be noted.
    virtual void note(Made what) = 0;
    // what is gone, or no longer only what a run made: every note of it goes, this run's and
    // those ended runs left. Never fails.
    virtual void forget(Made what) = 0;
};

// A record that holds nothing and notes nothing, for a caller that keeps none.
MadeRecord& nothing_recorded();

}  // namespace vexmoor
