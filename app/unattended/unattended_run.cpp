#include "app/unattended/unattended_run.h"

#include <exception>

#include "removal/log_entry.h"
#include "removal/remove_edge.h"

namespace vexmoor {

void PlainTextLog::append(std::string_view text, std::string_view tag)
{
    if (tag == red)
        failure_written_ = true;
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

int run_unattended(System& system, PlainTextLog& log, const std::function<std::string()>& resource_dir,
                   bool remove_webview)
{
    try {
        remove_edge(system, log, resource_dir, [=] { return remove_webview; });
    } catch (const std::exception& error) {
        log.write_line(error.what());
        return exit_code::ended_early;
    }
    return log.failure_written() ? exit_code::step_failed : exit_code::success;
}

}  // namespace vexmoor
