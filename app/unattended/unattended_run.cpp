#include "app/unattended/unattended_run.h"

#include <exception>

#include "platform/text.h"
#include "removal/end_state.h"
#include "removal/end_state_summary.h"
#include "removal/log_entry.h"
#include "removal/remove_edge.h"

namespace vexmoor {

void PlainTextLog::append(std::string_view text, std::string_view tag)
{
    if (tag == red) {
        failure_written_ = true;
        if (trim(text) != "Uninstall Failed!")
            failure_beyond_uninstall_written_ = true;
    }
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

// summed_up: one more line after the list that sums it up, the line a compliance script passes on.
int look_at_end_state(System& system, PlainTextLog& log, bool webview_counts, bool summed_up = false)
{
    std::vector<Leftover> left;
    try {
        left = edge_left(system, webview_counts);
    } catch (const std::exception& error) {
        log.write_line(std::string("Cannot tell what is left: ") + error.what());
        return exit_code::ended_early;
    }
    write_end_state(log, left);
    if (summed_up)
        log.write_line(end_state_summary(left));
    return left.empty() ? exit_code::success : exit_code::step_failed;
}

}  // namespace

int run_unattended(System& system, PlainTextLog& log, const CopyInstaller& copy_installer, bool remove_webview)
{
    try {
        remove_edge(system, log, copy_installer, [=] { return remove_webview; });
    } catch (const std::exception& error) {
        log.write_line(error.what());
        return exit_code::ended_early;
    }
    // The browser's result was read six seconds after its installer started, which may finish
    // later or not at all; what the PC holds at the end decides instead. Any other failure line
    // still counts.
    log.write_line("");
    const int code = look_at_end_state(system, log, remove_webview);
    if (code == exit_code::success && log.failure_beyond_uninstall_written())
        return exit_code::step_failed;
    return code;
}

int check_unattended(System& system, PlainTextLog& log, bool webview_counts)
{
    return look_at_end_state(system, log, webview_counts, true);
}

}  // namespace vexmoor
