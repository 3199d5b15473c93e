// Where the window's four controls go for a given client size. Pure arithmetic on device
// pixels, so the caller does the DPI scaling and the measuring.
#pragma once

namespace vexmoor {

struct Extent {
    int width = 0;
    int height = 0;
};

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ControlExtents {
    Extent checkbox;
    Extent remove_button;
    Extent exit_button;
    int log_height_limit = 0;  // the log view's height for 30 lines of its font
};

struct Spacing {
    int around_button = 0;  // above and below each of the first three controls
    int around_log = 0;     // above and below the log view
};

struct Placement {
    Box checkbox;
    Box remove_button;
    Box exit_button;
    Box output_terminal;
};

// One below the other from the top, each control's space above and below its own (so the
// spaces of neighbours add). The first three keep their size and are centred; the log view
// spans the full width and takes the height left, up to its limit.
Placement lay_out(Extent client, const ControlExtents& controls, Spacing spacing);

}  // namespace vexmoor
