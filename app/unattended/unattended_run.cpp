#include "app/unattended/unattended_run.h"

#include <cstdint>
#include <exception>
#include <optional>

#include "removal/end_state.h"
#include "removal/end_state_summary.h"
#include "removal/fixed_paths.h"
#include "removal/remove_edge.h"

namespace vexmoor {

void PlainTextLog::append(std::string_view text, std::string_view)
{
    std::string crlf;
    for (const char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    write_(crlf);
}

void PlainTextLog::write_line(std::string_view line)
{
    write_(std::string(line) + "\r\n");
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

}  // namespace

int run_unattended(System& system, PlainTextLog& log, const CopyInstaller& copy_installer, bool remove_webview)
{
    RunOutcome outcome;
    try {
        outcome = remove_edge(system, log, copy_installer, [=] { return remove_webview; });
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
    if (code == exit_code::success && !outcome.not_removed.empty())
        return exit_code::step_failed;
    return code;
}

int check_unattended(System& system, PlainTextLog& log, bool webview_counts)
{
    // Elsewhere the look would report on folders that are not Windows's, as if they were.
    if (const auto differs = fixed_paths_differ(system)) {
        log.write_line(*differs);
        return exit_code::ended_early;
    }
    return look_at_end_state(system, log, webview_counts, std::nullopt, true);
}

}  // namespace vexmoor
