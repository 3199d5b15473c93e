// The command line of an unattended run, for deployment tools. No Windows here, so the parsing
// is tested on its own.
#pragma once

#include <string>
#include <vector>

namespace vexmoor {

struct Switches {
    bool quiet = false;         // /quiet: no window, no prompt, no message box
    bool check = false;         // /check: only looks at what is left of Edge, changes nothing
    bool keep_webview = false;  // /keepwebview: the run leaves the WebView runtime (and /check passes it by)
    std::string log_path;       // /log PATH; empty: the default
    bool usage = false;         // /?
    bool relaunched = false;    // the marker an elevation relaunch passes (not for people)
};

struct ParsedSwitches {
    Switches switches;
    std::string error;  // why the command line is refused; empty when it is not
};

// arguments: the program's arguments without the program itself. Switches start with / or -
// and are matched without regard to case.
ParsedSwitches parse_switches(const std::vector<std::string>& arguments);

// What /? prints, line ends CR LF.
extern const char* const usage_text;

}  // namespace vexmoor
