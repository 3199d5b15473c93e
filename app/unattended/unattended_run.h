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
#include "removal/made_record.h"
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
// dropped, written to the log file and then to the caller, each piece to both before the next.
// A view of the run only: nothing decides on what it shows. It remembers its last line, from
// which the time limit, on a thread of its own, says where the run was.
class PlainTextLog final : public ProgressLog {
public:
    using Write = std::function<void(std::string_view)>;
    // Either may be empty: no log file, or no caller to tell.
    explicit PlainTextLog(Write to_file, Write to_caller = {})
        : to_file_(std::move(to_file)), to_caller_(std::move(to_caller))
    {
    }

    void clear() override {}
    void append(std::string_view text, std::string_view tag) override;
    void define_tag(std::string_view, std::string_view) override {}
    void refresh() override {}

    void write_line(std::string_view line);  // a line of our own, such as the error that ended the run
    // The last line with text written, without its leading blanks (its first 200 bytes); empty
    // when there is none. Safe to call while another thread writes: at worst it mixes two lines.
    std::string last_line() const;
    // Writes the line that line_after makes of the last line as the log's last: nothing written
    // after it is kept. A write under way is waited for, wait_a_while called between tries, waits
    // times at most; past that the line goes to the log file alone, beside it: what holds that
    // write up (a console in selection mode, a pipe nobody reads) would hold this one as well.
    void end_with(std::string (*line_after)(std::string_view last_line), int waits,
                  const std::function<void()>& wait_a_while);

private:
    // Two threads at most write, the run's and the time limit's, and they meet only at the limit.
    class WriteLock {
    public:
        void lock();
        bool try_lock() { return !taken_.exchange(true, std::memory_order_acquire); }
        void unlock() { taken_.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> taken_{false};
    };

    void write(std::string_view text);
    void remember(std::string_view text);

    Write to_file_;
    Write to_caller_;
    WriteLock lock_;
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
int run_unattended(System& system, PlainTextLog& log, const CopyInstaller& copy_installer, bool remove_webview,
                   MadeRecord& made = nothing_recorded());

// Only the look at what is left, into log, then the line that sums it up ("No Edge left", "Edge
// left: 3 (Browser, Task, Service)", "No Edge left in the places looked at (1 not looked at)"):
// success when nothing is seen, step_failed when something is, ended_early with the error as the
// log's last line when the look cannot be finished.
int check_unattended(System& system, PlainTextLog& log, bool webview_counts);

}  // namespace vexmoor
