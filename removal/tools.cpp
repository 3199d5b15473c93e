/*
 * Turns short tool names into process requests with full paths, then runs them through System.
 * Both console_tool overloads end in the vector one, which succeeds and, through it,
 * delete_service build on; run_checked takes a finished request and throws on a nonzero status.
 */
#include "removal/tools.h"

#include "platform/paths.h"
#include "platform/run_error.h"

namespace vexmoor {

std::string tool_path(System& system, const std::string& name)
{
    return join_path(system.system_folder(), name + ".exe");
}

std::string powershell_path(System& system)
{
    return join_path(system.system_folder(), R"(WindowsPowerShell\v1.0\powershell.exe)");
}

ProcessRequest console_tool(System& system, std::vector<std::string> argv)
{
    // argv must hold at least the tool's name, matched exactly and without ".exe": {"powershell",
    // "-Command", x} becomes {full path, "-NoProfile", "-Command", x}.
    if (argv.front() == "powershell") {
        argv.front() = powershell_path(system);
        // We run elevated: a profile script, which the user can change unelevated, must not
        // run with us, nor print into what we read back.
        argv.insert(argv.begin() + 1, "-NoProfile");
    } else {
        argv.front() = tool_path(system, argv.front());
    }
    ProcessRequest request;
    request.argv = std::move(argv);
    request.hidden = true;
    return request;
}

ProcessRequest console_tool(System& system, std::initializer_list<std::string_view> argv)
{
    return console_tool(system, std::vector<std::string>(argv.begin(), argv.end()));
}

ProcessRequest shell_command(std::string line)
{
    ProcessRequest request;
    request.shell_line = std::move(line);
    request.hidden = true;
    return request;
}

bool succeeds(System& system, std::initializer_list<std::string_view> argv)
{
    auto request = console_tool(system, argv);
    // Both streams are captured, but only the exit status decides the answer.
    request.out = request.err = Stream::capture;
    return system.run(request).exit_status == 0;
}

bool delete_service(System& system, const std::string& name)
{
    // False doesn't tell a service that was never there from one that sc failed to delete.
    return succeeds(system, {"sc", "delete", name});
}

ProcessResult run_checked(System& system, const ProcessRequest& request)
{
    auto result = system.run(request);
    if (result.exit_status != 0) {
        throw_run_error({request.argv.front(), " ended with status ", std::to_string(result.exit_status)});
    }
    return result;
}

}  // namespace vexmoor
