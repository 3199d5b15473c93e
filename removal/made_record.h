// What a run makes outside its own folders for Microsoft's installer (the old Edge's file and its
// folder), noted in the program's private folder while it stands: what a run stopped short (the
// time limit, a shutdown, a crash) could not remove, the next run does, and nothing else.
#pragma once

#include <vector>

namespace vexmoor {

enum class Made { legacy_folder, legacy_file };

class MadeRecord {
public:
    // What runs that have ended noted and did not forget, taken from them: their notes go, and
    // what the taker cannot remove now it notes as its own. What a running one noted is its own.
    // Never fails: a note that cannot be read is none.
    virtual std::vector<Made> take_left_by_ended_runs() = 0;
    // This run made what, or took it over. Never fails: a note that cannot be made leaves the
    // part to this run alone, as before there were notes.
    virtual void note(Made what) = 0;
    // This run's note of what goes: it is gone. Never fails.
    virtual void forget(Made what) = 0;

protected:
    ~MadeRecord() = default;
};

// A record that holds nothing and notes nothing, for a caller that keeps none.
MadeRecord& nothing_recorded();

}  // namespace vexmoor
