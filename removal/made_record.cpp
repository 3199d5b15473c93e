/*
 * Supplies one shared, stateless record whose calls do nothing, so code that takes a MadeRecord
 * needs no null case.
 */
#include "removal/made_record.h"

namespace vexmoor {
namespace {

class NothingRecorded final : public MadeRecord {
public:
    std::vector<Made> take_left_by_ended_runs() override { return {}; }
    void note(Made) override {}
    void forget(Made) override {}
};

}  // namespace

MadeRecord& nothing_recorded()
{
    static NothingRecorded record;
    return record;
}

}  // namespace vexmoor
