// The run without a window, for deployment tools: the log as plain text and an exit code that
// says how the run went. No Windows here, so both are tested on their own.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "removal/edge_installers.h"
#include "removal/progress_log.h"

namespace vexmoor {

// The program's exit codes, documented for deployment tools and stable from now on.
namespace exit_code {
inline constexpr int success = 0;              // the run reached its end and nothing of Edge is left
inline constexpr int step_failed = 1;          // it reached its end, but something of Edge is left,
                                               // or a file where users write was left
inline constexpr int ended_early = 2;          // it ended early; the log's last line says why
inline constexpr int invalid_parameter = 87;   // ERROR_INVALID_PARAMETER: an unknown switch or a missing value
inline constexpr int elevation_required = 740;  // ERROR_ELEVATION_REQUIRED: started without administrator rights
}  // namespace exit_code

// How long /quiet and /check may take in all, the MSI uninstall's own wait included: a run
// that a user's program keeps waiting (a child that never ends) still ends, and says where.
inline constexpr int unattended_time_limit_seconds = 60 * 60;

// The progress log as text: each entry as the window shows it, line breaks as CR LF, colours
// dropped. A view of the run only: nothing decides on what it shows. It remembers its last line,
// which the time limit reads from a thread of its own to say where the run was.
class PlainTextLog final : public ProgressLog {
public:
    explicit PlainTextLog(std::function<void(std::string_view)> write) : write_(std::move(write)) {}

    void clear() override {}
    void append(std::string_view text, std::string_view tag) override;
    void define_tag(std::string_view, std::string_view) override {}
    void refresh() override {}

    void write_line(std::string_view line);  // a line of our own, such as the error that ended the run
    // The last line with text written, without its leading blanks (its first 200 bytes); empty
    // when there is none. Safe to call while another thread writes: at worst it mixes two lines.
    std::string last_line() const;
    // Writes line as the log's last: nothing written after it is kept.
    void end_with(std::string_view line);

private:
    void remember(std::string_view text);

    std::function<void(std::string_view)> write_;
    std::array<std::atomic<char>, 200> last_line_{};
    std::atomic<std::size_t> last_line_size_{0};
    std::atomic<bool> ended_{false};
};

// The last line of a run ended by its time limit: where it was.
std::string past_time_limit_line(std::string_view last_line);

// One run, as Remove does it, into log, then what is left of Edge after "Finished!" (the WebView
// not counted when the run keeps it). An error that ends the run or the look is written as the
// log's last line. Returns exit_code::success when nothing is left and the run left no file and
// looked everywhere, step_failed when something is or it did not, or ended_early. An uninstall
// that failed counts only through what it left: its installer may have finished after the run
// looked. Both end the process with ended_early past unattended_time_limit_seconds, the
// time-limit line then last in the log.
int run_unattended(System& system, PlainTextLog& log, const CopyInstaller& copy_installer, bool remove_webview);

// Only the look at what is left, into log, then the line that sums it up ("No Edge left", "Edge
// left: 3 (Browser, Task, Service)", "No Edge left in the places looked at (1 not looked at)"):
// success when nothing is seen, step_failed when something is, ended_early with the error as the
// log's last line when the look cannot be finished.
int check_unattended(System& system, PlainTextLog& log, bool webview_counts);

}  // namespace vexmoor
