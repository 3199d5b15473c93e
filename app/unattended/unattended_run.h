// The run without a window, for deployment tools: the log as plain text and an exit code that
// says how the run went. No Windows here, so both are tested on their own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "removal/progress_log.h"

namespace vexmoor {

// The program's exit codes, documented for deployment tools and stable from now on.
namespace exit_code {
inline constexpr int success = 0;              // the run reached its end, no step reported a failure
inline constexpr int step_failed = 1;          // it reached its end; an uninstall left the browser or WebView,
                                               // or a file where users write was left
inline constexpr int ended_early = 2;          // it ended early; the log's last line says why
inline constexpr int invalid_parameter = 87;   // ERROR_INVALID_PARAMETER: an unknown switch or a missing value
inline constexpr int elevation_required = 740;  // ERROR_ELEVATION_REQUIRED: started without administrator rights
}  // namespace exit_code

// The progress log as text: each entry as the window shows it, line breaks as CR LF, colours
// dropped. It remembers whether a failure line (red) was written.
class PlainTextLog final : public ProgressLog {
public:
    explicit PlainTextLog(std::function<void(std::string_view)> write) : write_(std::move(write)) {}

    void clear() override {}
    void append(std::string_view text, std::string_view tag) override;
    void define_tag(std::string_view, std::string_view) override {}
    void refresh() override {}

    void write_line(std::string_view line);  // a line of our own, such as the error that ended the run
    bool failure_written() const { return failure_written_; }

private:
    std::function<void(std::string_view)> write_;
    bool failure_written_ = false;
};

// One run, as Remove does it, into log. An error that ends the run is written as the log's
// last line. Returns exit_code::success, step_failed or ended_early.
int run_unattended(System& system, PlainTextLog& log, const std::function<std::string()>& resource_dir,
                   bool remove_webview);

}  // namespace vexmoor
