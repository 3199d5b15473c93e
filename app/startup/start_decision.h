// What start-up does once it knows whether it has administrator rights. No Windows here, so
// the choice is tested on its own.
#pragma once

namespace vexmoor {

enum class start_action {
    run,       // place the controls and serve the window
    relaunch,  // ask for rights through the elevation prompt, then end
    refuse,    // the prompt already ran and still gave no rights: say so and end
};

// relaunched: this instance was started by an earlier relaunch. Elevation that does not give
// administrator rights would otherwise start instance after instance without end.
constexpr start_action decide_start(bool is_admin, bool relaunched)
{
    if (is_admin)
        return start_action::run;
    return relaunched ? start_action::refuse : start_action::relaunch;
}

}  // namespace vexmoor
