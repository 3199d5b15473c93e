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
    argv.front() = argv.front() == "powershell" ? powershell_path(system) : tool_path(system, argv.front());
    ProcessRequest request;
    request.argv = std::move(argv);
    request.hidden = true;
    return request;
}

ProcessRequest shell_command(std::string line)
{
    ProcessRequest request;
    request.shell_line = std::move(line);
    request.hidden = true;
    return request;
}

ProcessResult run_checked(System& system, const ProcessRequest& request)
{
    auto result = system.run(request);
    if (result.exit_status != 0) {
        throw RunError(request.argv.front() + " ended with status " + std::to_string(result.exit_status));
    }
    return result;
}

}  // namespace vexmoor
