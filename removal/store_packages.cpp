// Edge's store packages: marked end-of-life (for the user and the system account) and
// deprovisioned by empty registry keys named after each package, then removed for the user
// and for all users.
#include "platform/run_error.h"
#include "platform/text.h"
#include "removal/log_entry.h"
#include "removal/stages.h"
#include "removal/tools.h"
#include "removal/users.h"

namespace vexmoor {
namespace {

constexpr const char* appx_store = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Appx\AppxAllUserStore\)";

// Runs a PowerShell query that must succeed and answer in UTF-8.
std::string query(System& system, std::vector<std::string> argv)
{
    auto request = console_tool(system, std::move(argv));
    request.out = Stream::capture;
    auto result = run_checked(system, request);
    if (!is_valid_utf8(result.out))
        throw RunError("PowerShell printed output that is not UTF-8");
    return std::move(result.out);
}

void run_powershell_command(System& system, const std::string& command)
{
    system.run(console_tool(system, {"powershell", "-Command", command}));
}

// The users whose packages are marked end-of-life besides the system account's. As SYSTEM
// the environment names the machine account, which need not translate at all: the users
// are then those logged on.
std::vector<std::string> users_to_mark(System& system)
{
    if (runs_as_system(system))
        return logged_on_users(system);
    return {trim(query(system, {"powershell", "(New-Object System.Security.Principal.NTAccount($env:USERNAME))."
                                              "Translate([System.Security.Principal.SecurityIdentifier]).Value"}))};
}

}  // namespace

void remove_store_packages(System& system, ProgressLog& log)
{
    const std::vector<std::string> users = users_to_mark(system);

    const std::string packages = query(
        system, {"powershell", "-Command",
                 R"(Get-AppxPackage -AllUsers | Where-Object {$_.PackageFullName -like "*microsoftedge*"} | )"
                 R"(Select-Object -ExpandProperty PackageFullName)"});
    if (packages.empty())
        return;

    for (const auto& name : split_crlf(trim(packages))) {
        for (const auto& user : users)
            system.create_machine_key(appx_store + ("EndOfLife\\" + user + "\\" + name));
        system.create_machine_key(appx_store + ("EndOfLife\\" + std::string(system_account) + "\\" + name));
        system.create_machine_key(appx_store + ("Deprovisioned\\" + name));
        run_powershell_command(system, "Remove-AppxPackage -Package " + name + " 2>$null");
        run_powershell_command(system, "Remove-AppxPackage -Package " + name + " -AllUsers 2>$null");
        write_detail(log, name);
    }
}

}  // namespace vexmoor
