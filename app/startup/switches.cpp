#include "app/startup/switches.h"

#include "platform/text.h"

namespace vexmoor {
namespace {

bool is_switch(const std::string& argument)
{
    return argument.size() > 1 && (argument[0] == '/' || argument[0] == '-');
}

}  // namespace

const char* const usage_text =
    "Vexmoor removes Microsoft Edge from this PC.\r\n"
    "\r\n"
    "  vexmoor.exe                     the window\r\n"
    "  vexmoor.exe /quiet [/keepwebview] [/log PATH]\r\n"
    "\r\n"
    "  /quiet        no window, no prompt: the same run as Remove, for deployment tools\r\n"
    "  /keepwebview  leave the Edge WebView2 runtime (only with /quiet)\r\n"
    "  /log PATH     write the log there (only with /quiet);\r\n"
    "                default %ProgramData%\\Vexmoor\\Logs\\vexmoor.log\r\n"
    "  /?            this text\r\n"
    "\r\n"
    "Exit codes: 0 done; 1 done, but an uninstall left the browser or the WebView;\r\n"
    "2 the run ended early (the log's last line says why); 740 not started as an\r\n"
    "administrator; 87 an unknown switch or a missing value.\r\n";

ParsedSwitches parse_switches(const std::vector<std::string>& arguments)
{
    ParsedSwitches parsed;
    Switches& s = parsed.switches;
    bool log_given = false;
    const auto refuse = [&](std::string why) {
        if (parsed.error.empty())
            parsed.error = std::move(why);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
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
                refuse(argument + " needs a path");
                continue;
            }
            s.log_path = arguments[++i];
        } else {
            refuse("unknown switch: " + argument);
        }
    }
    if (!s.quiet && s.keep_webview)
        refuse("/keepwebview works only with /quiet");
    if (!s.quiet && log_given)
        refuse("/log works only with /quiet");
    return parsed;
}

}  // namespace vexmoor
