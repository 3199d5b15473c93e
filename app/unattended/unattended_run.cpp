#include "app/unattended/unattended_run.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/text.h"
#include "removal/end_state.h"
#include "removal/end_state_summary.h"
#include "removal/fixed_paths.h"
#include "removal/remove_edge.h"

namespace vexmoor {

void PlainTextLog::WriteLock::lock()
{
    while (!try_lock())
        std::this_thread::yield();
}

void PlainTextLog::append(std::string_view text, std::string_view)
{
    std::string crlf;
    for (const char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    write(crlf);
}

void PlainTextLog::write_line(std::string_view line)
{
    write(std::string(line) + "\r\n");
}

void PlainTextLog::write(std::string_view text)
{
    const std::lock_guard held(lock_);
    if (ended_)
        return;
    remember(text);
    if (to_file_)
        to_file_(text);
    if (to_caller_)
        to_caller_(text);
}

void PlainTextLog::remember(std::string_view text)
{
    std::string line;
    for (const auto& piece : split_lines(text)) {
        if (auto trimmed = trim(piece); !trimmed.empty())
            line = std::move(trimmed);
    }
    if (line.empty())
        return;
    const std::size_t size = std::min(line.size(), last_line_.size());
    for (std::size_t i = 0; i < size; ++i)
        last_line_[i].store(line[i], std::memory_order_relaxed);
    last_line_size_.store(size, std::memory_order_release);
}

std::string PlainTextLog::last_line() const
{
    const std::size_t size = last_line_size_.load(std::memory_order_acquire);
    std::string line(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        line[i] = last_line_[i].load(std::memory_order_relaxed);
    return line;
}

void PlainTextLog::end_with(std::string (*line_after)(std::string_view last_line), int waits,
                            const std::function<void()>& wait_a_while)
{
    std::unique_lock held(lock_, std::try_to_lock);
    for (int waited = 0; !held && waited < waits; ++waited) {
        wait_a_while();
        held.try_lock();
    }
    if (ended_.exchange(true))
        return;
    const std::string line = line_after(last_line()) + "\r\n";
    if (to_file_)
        to_file_(line);
    if (held && to_caller_)
        to_caller_(line);
}

std::string past_time_limit_line(std::string_view last_line)
{
    const std::string limit = "Stopped after " + std::to_string(unattended_time_limit_seconds / 60) + " minutes";
    if (last_line.empty())
        return limit + ", looking at what is left of Edge";
    return limit + ", at the step after: " + std::string(last_line);
}

namespace {

// freed: what the run gave back on disk; nothing for a look alone, which tells what is left.
// summed_up: one more line after the list that sums it up, the line a compliance script passes on.
int look_at_end_state(System& system, PlainTextLog& log, bool webview_counts, std::optional<std::uint64_t> freed,
                      bool summed_up)
{
    EndState found;
    try {
        found = edge_left(system, webview_counts);
    } catch (const std::exception& error) {
        log.write_line(std::string("Cannot tell what is left: ") + error.what());
        return exit_code::ended_early;
    }
    write_end_state(log, found);
    if (freed)
        write_space_freed(log, *freed);
    else
        write_space_left(log, edge_left_on_disk(system, found.stays));
    if (summed_up)
        log.write_line(end_state_summary(found));
    // A place not looked at says nothing of what is left: the code is of what was seen.
    return found.left.empty() ? exit_code::success : exit_code::step_failed;
}

// How many seconds the time limit's line waits for a line under way: well within its last words'
// time, so that the line reaches the log file even when what holds that one up holds on.
constexpr int limit_line_waits = last_words_seconds / 2;

// Held for the whole of an unattended run or look: whatever keeps it waiting, the process ends.
// Nothing when the limit cannot be kept, the reason then the log's last line: an unattended run
// with no end in sight is not started.
std::unique_ptr<TimeLimit> limit_unattended_time(System& system, PlainTextLog& log)
{
    try {
        return system.limit_time(unattended_time_limit_seconds, exit_code::ended_early, [&system, &log] {
            try {
                log.end_with(past_time_limit_line, limit_line_waits, [&system] { system.pause(1); });
            } catch (...) {
                // The exit code says it all the same.
            }
        });
    } catch (const std::exception& error) {
        log.write_line(error.what());
        return nullptr;
    }
}

}  // namespace

int run_unattended(System& system, PlainTextLog& log, const CopyInstaller& copy_installer, bool remove_webview,
                   MadeRecord& made)
{
    const auto limit = limit_unattended_time(system, log);
    if (!limit)
        return exit_code::ended_early;
    RunOutcome outcome;
    try {
        outcome = remove_edge(system, log, copy_installer, [=] { return remove_webview; }, made);
    } catch (const RunRefused&) {
        return exit_code::ended_early;  // the log's last line says why already
    } catch (const std::exception& error) {
        log.write_line(error.what());
        return exit_code::ended_early;
    }
    // The browser's result was read six seconds after its installer started, which may finish
    // later or not at all; what the PC holds at the end decides instead. A file the run left
    // still counts, whatever the look finds.
    log.write_line("");
    const int code = look_at_end_state(system, log, remove_webview, outcome.bytes_freed, false);
    if (code == exit_code::success && (!outcome.not_removed.empty() || !outcome.not_looked_at.empty()))
        return exit_code::step_failed;
    return code;
}

int check_unattended(System& system, PlainTextLog& log, bool webview_counts)
{
    const auto limit = limit_unattended_time(system, log);
    if (!limit)
        return exit_code::ended_early;
    // Elsewhere the look would report on folders that are not Windows's, as if they were.
    if (const auto differs = fixed_paths_differ(system)) {
        log.write_line(*differs);
        return exit_code::ended_early;
    }
    return look_at_end_state(system, log, webview_counts, std::nullopt, true);
}

}  // namespace vexmoor
