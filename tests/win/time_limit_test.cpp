// The unattended modes' time limit, kept by a thread beside a run that may be blocked anywhere.
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "platform/win32/time_limit.h"

namespace vexmoor::test {
namespace {

// The run's own thread waits on something that never ends; the limit still ends the process,
// with its action's status, after the action's last words.
TEST(TimeLimitDeathTest, EndsAProcessWhoseThreadWaitsForeverWithTheStatusItGives)
{
    EXPECT_EXIT(
        {
            const auto limit = win32::limit_time(1, [] {
                std::fputs("where the run was\n", stderr);
                std::fflush(stderr);
                return 2;
            });
            Sleep(INFINITE);
        },
        testing::ExitedWithCode(2), "where the run was");
}

}  // namespace
}  // namespace vexmoor::test
