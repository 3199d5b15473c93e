/*
 * Turns the argument list into a set of flags plus at most one error text. A single pass sets the
 * flags, and the rules on combinations are checked only after it, so /log may come before /quiet.
 * Parsing goes on past an error, so flags can be set even when the error is not empty.
 */
#include "app/startup/switches.h"

#include "platform/text.h"

namespace vexmoor {
namespace {

bool is_switch(const std::string& argument)
{
    // The size test makes a lone "/" or "-" an ordinary argument, and keeps the indexing off an
    // empty string.
    return argument.size() > 1 && (argument[0] == '/' || argument[0] == '-');
}

}  // namespace

const char* const usage_text =
    "Vexmoor removes Microsoft Edge from this PC.\r\n"
    "\r\n"
    "  vexmoor.exe                     the window\r\n"
    "  vexmoor.exe /quiet [/keepwebview] [/log PATH]\r\n"
    "  vexmoor.exe /check [/keepwebview] [/log PATH]\r\n"
    "\r\n"
    "  /quiet        no window, no prompt: the same run as Remove, for deployment tools;\r\n"
    "                then what is left of Edge\r\n"
    "  /check        only list what is left of Edge: nothing is changed or started\r\n"
    "  /keepwebview  leave the Edge WebView2 runtime, and do not count it as left\r\n"
    "  /log PATH     the log file (/check writes one only when given);\r\n"
    "                default %SystemRoot%\\Logs\\Vexmoor\\vexmoor.log\r\n"
    "  /?            this text\r\n"
    "\r\n"
    "Exit codes: 0 nothing of Edge is left; 1 something is (the log lists it);\r\n"
    "2 the run or the look ended early (the log's last line says why); 740 not\r\n"
    "started as an administrator; 87 an unknown switch or a missing value.\r\n";

ParsedSwitches parse_switches(const std::vector<std::string>& arguments)
{
    ParsedSwitches parsed;
    Switches& s = parsed.switches;
    bool log_given = false;
    // Keeps the first reason only; later calls change nothing.
    const auto refuse = [&](std::string why) {
        if (parsed.error.empty())
            parsed.error = std::move(why);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Compared whole and with case, before the general parsing, which would strip one dash and
        // refuse "-elevated" as unknown.
        if (argument == "--elevated") {
            s.relaunched = true;
            continue;
        }
        if (!is_switch(argument)) {
            refuse("unexpected argument: " + argument);
            continue;
        }
        const std::string name = ascii_lower(argument.substr(1));
        if (name == "quiet") {
            s.quiet = true;
        } else if (name == "check") {
            s.check = true;
        } else if (name == "keepwebview") {
            s.keep_webview = true;
        } else if (name == "?") {
            s.usage = true;
        } else if (name == "log") {
            if (log_given)
                refuse(argument + " is given twice");
            log_given = true;
            // A switch in its place, in either form, means the path was left out.
            if (i + 1 == arguments.size() || arguments[i + 1].empty() || is_switch(arguments[i + 1])) {
                // The index stays put, so the next argument is still read by itself: "/log /quiet"
                // gives this error and also sets quiet.
                refuse(argument + " needs a path");
                continue;
            }
            // Steps over the path, so the loop does not refuse it as an unexpected argument.
            s.log_path = arguments[++i];
        } else {
            refuse("unknown switch: " + argument);
        }
    }
    if (s.quiet && s.check)
        refuse("/check only looks: it does not go with /quiet");
    if (!s.quiet && !s.check && s.keep_webview)
        refuse("/keepwebview works only with /quiet or /check");
    // Tests log_given rather than log_path, which stays empty when the path was missing.
    if (!s.quiet && !s.check && log_given)
        refuse("/log works only with /quiet or /check");
    return parsed;
}

}  // namespace vexmoor
