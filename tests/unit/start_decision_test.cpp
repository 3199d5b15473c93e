#include "app/startup/start_decision.h"

#include <gtest/gtest.h>

namespace vexmoor {
namespace {

struct StartCase {
    bool is_admin;
    bool relaunched;
    start_action expected;
};

// The last row is the one that must hold: a relaunch that still lacks rights never relaunches
// again, however the prompt was answered.
TEST(DecideStart, RunsWithRightsRelaunchesOnceWithoutAndThenRefuses)
{
    const StartCase cases[] = {
        {true, false, start_action::run},
        {true, true, start_action::run},
        {false, false, start_action::relaunch},
        {false, true, start_action::refuse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "is_admin=" << c.is_admin << " relaunched=" << c.relaunched);
        EXPECT_EQ(decide_start(c.is_admin, c.relaunched), c.expected);
    }
}

}  // namespace
}  // namespace vexmoor
