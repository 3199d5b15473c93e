/*
 * Checks lay_out with one fixed set of sizes and spaces: first where each control stands in an 800
 * by 500 client area, then how the log's height follows the client's.
 */
#include <gtest/gtest.h>

#include "app/window/layout.h"

namespace vexmoor::test {
namespace {

const ControlExtents controls{{120, 20}, {75, 26}, {60, 26}, 480};
const Spacing spacing{2, 5};

TEST(Layout, StacksTheControlsWithTheirSpacesAddingUpAndCentresTheFirstThree)
{
    const auto placed = lay_out({800, 500}, controls, spacing);

    EXPECT_EQ(placed.checkbox.y, 2);
    EXPECT_EQ(placed.remove_button.y, placed.checkbox.y + 20 + 4);
    EXPECT_EQ(placed.exit_button.y, placed.remove_button.y + 26 + 4);
    // The 2 below the button and the 5 above the log add up, so the log starts at 89.
    EXPECT_EQ(placed.output_terminal.y, placed.exit_button.y + 26 + 7);
    EXPECT_EQ(placed.checkbox.x, (800 - 120) / 2);
    // Integer division drops the half: 725 / 2 gives 362.
    EXPECT_EQ(placed.remove_button.x, (800 - 75) / 2);
    EXPECT_EQ(placed.exit_button.x, (800 - 60) / 2);
    EXPECT_EQ(placed.remove_button.width, 75);
    EXPECT_EQ(placed.output_terminal.x, 0);
    EXPECT_EQ(placed.output_terminal.width, 800);
}

// The log takes the height left below the buttons less its spaces, never more than its
// thirty lines, and never less than nothing.
TEST(Layout, GivesTheLogTheRoomLeftUpToItsLimit)
{
    // The log's own 5 above and 5 below take 10 more: 500 leaves 406, 574 exactly 480, 94 nothing,
    // and 40 stops at 0 instead of -54.
    const int below_buttons = 2 + 20 + 4 + 26 + 4 + 26 + 2;  // 84
    const struct {
        int client_height;
        int log_height;
    } cases[] = {
        {500, 500 - below_buttons - 10},
        {below_buttons + 10 + 480, 480},
        {1200, 480},
        {below_buttons + 10, 0},
        {40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client_height);
        EXPECT_EQ(lay_out({800, c.client_height}, controls, spacing).output_terminal.height, c.log_height);
    }
}

}  // namespace
}  // namespace vexmoor::test
