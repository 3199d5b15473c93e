// The progress log as the run sees it: the window's log view, or a recording in tests.
#pragma once

#include <string_view>

namespace vexmoor {

class ProgressLog {
public:
    virtual ~ProgressLog() = default;
    virtual void clear() = 0;
    // tag is "green", "red" or empty for the view's default colour.
    virtual void append(std::string_view text, std::string_view tag) = 0;
    // colour as "#RRGGBB".
    virtual void define_tag(std::string_view name, std::string_view colour) = 0;
    // Processes every pending event of the window, then returns.
    virtual void refresh() = 0;
};

}  // namespace vexmoor
