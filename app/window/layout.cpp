/*
 * Stacks three centred controls downwards by passing one running y from call to call, so call
 * order is screen order, then gives the log view the height that remains.
 */
#include "app/window/layout.h"

#include <algorithm>

namespace vexmoor {
namespace {

// Centred even when the window is narrower than the control: both sides are cut alike.
Box stack_centred(Extent control, int client_width, int around, int& y)
{
    // With around 2 and height 23, a y of 0 puts this box at 2 and leaves y at 27; the next box
    // starts at 29, 4 below this one's end.
    y += around;
    const Box box{(client_width - control.width) / 2, y, control.width, control.height};
    y += control.height + around;
    return box;
}

}  // namespace

Placement lay_out(Extent client, const ControlExtents& controls, Spacing spacing)
{
    Placement placement;
    int y = 0;
    placement.checkbox = stack_centred(controls.checkbox, client.width, spacing.around_button, y);
    placement.remove_button = stack_centred(controls.remove_button, client.width, spacing.around_button, y);
    placement.exit_button = stack_centred(controls.exit_button, client.width, spacing.around_button, y);

    y += spacing.around_log;
    // Negative in a short window: height 100, y 120 and spacing 5 give -25, which the clamp turns
    // into 0. The limit itself must not be below 0, or std::clamp is undefined.
    const int room = client.height - y - spacing.around_log;
    placement.output_terminal = {0, y, client.width, std::clamp(room, 0, controls.log_height_limit)};
    return placement;
}

}  // namespace vexmoor
