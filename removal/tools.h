// Starting Windows's command tools. Each starts by its full path in the system folder, never
// through the program search, which would look in our own folder first.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace vexmoor {

std::string tool_path(System& system, const std::string& name);  // "reg" -> <system>\reg.exe
std::string powershell_path(System& system);

// argv[0] is the tool's bare name; it is replaced by its full path. PowerShell always starts
// with -NoProfile.
ProcessRequest console_tool(System& system, std::vector<std::string> argv);
// The same for a list written out where the tool starts: its strings made once, here, and not at
// each call.
ProcessRequest console_tool(System& system, std::initializer_list<std::string_view> argv);
// A command line for the interpreter (hidden and waited for).
ProcessRequest shell_command(std::string line);

// A console tool (as console_tool starts it) whose output is read and passed by; true when it
// ends with status 0.
bool succeeds(System& system, std::initializer_list<std::string_view> argv);

// sc delete of a service; true when sc reports it deleted.
bool delete_service(System& system, const std::string& name);

// Runs a request whose exit status must be 0; anything else ends the run.
ProcessResult run_checked(System& system, const ProcessRequest& request);

}  // namespace vexmoor
