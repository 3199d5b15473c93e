// Edge's store packages, Game Assist among them: marked end-of-life (for the user and the system account) and
// deprovisioned by empty registry keys named after each package, then removed for the user
// and for all users. The end-of-life marks are needed only while the removal commands run;
// left behind, they make Windows's cumulative updates fail and roll back, so they go again,
// and so do those of Edge packages that earlier runs left. The deprovisioned mark stays: it
// keeps the package from being provisioned for new users.
#include "platform/run_error.h"
#include "platform/text.h"
#include "removal/finding.h"
#include "removal/log_entry.h"
#include "removal/stages.h"
#include "removal/tools.h"
#include "removal/users.h"

namespace vexmoor {
namespace {

// Where Windows keeps end-of-life marks, one key per SID below each.
constexpr const char* end_of_life_branches[] = {"EndOfLife", R"(Deleted\EndOfLife)"};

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

std::string end_of_life_mark(const std::string& sid, const std::string& name)
{
    return appx_store + ("EndOfLife\\" + sid + "\\" + name);
}

// A package full name the package query finds (a mark is named after one), as PowerShell's -like
// matches it: letter case aside.
bool names_edge(const std::string& key_name)
{
    const std::string name = ascii_lower(key_name);
    if (name.find(edge_package_word) != std::string::npos)
        return true;
    const std::string prefix = ascii_lower(game_assist_package_prefix);
    const std::string suffix = ascii_lower(microsoft_package_suffix);
    return name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix);
}

// Every end-of-life mark of an Edge package under any SID, whoever left it.
void delete_stale_end_of_life_marks(System& system)
{
    for (const char* branch : end_of_life_branches) {
        const std::string branch_key = appx_store + std::string(branch);
        for (const auto& sid : system.machine_subkeys(branch_key)) {
            const std::string sid_key = branch_key + "\\" + sid;
            for (const auto& name : system.machine_subkeys(sid_key)) {
                if (names_edge(name))
                    system.delete_machine_key(sid_key + "\\" + name);
            }
        }
    }
}

}  // namespace

std::vector<std::string> edge_package_names(System& system)
{
    // One query, fixed text: both patterns are the footprint's own.
    const std::string like = R"($_.PackageFullName -like ")";
    const std::string filter = "Get-AppxPackage -AllUsers | Where-Object {" + like + "*" + edge_package_word + "*\" -or " +
                               like + game_assist_package_prefix + "*" + microsoft_package_suffix +
                               "\"} | Select-Object -ExpandProperty PackageFullName";
    const std::string packages = query(system, {"powershell", "-Command", filter});
    std::vector<std::string> names;
    if (packages.empty())
        return names;
    for (const auto& line : split_crlf(trim(packages))) {
        // A blank line is no package: its empty name would make the user's mark the SID's own
        // key, deleted with every other package's mark under it.
        std::string name = trim(line);
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

void remove_store_packages(System& system, ProgressLog& log)
{
    std::vector<std::string> marked = users_to_mark(system);
    marked.push_back(system_account);
    for (const auto& name : edge_package_names(system)) {
        for (const auto& sid : marked)
            system.create_machine_key(end_of_life_mark(sid, name));
        system.create_machine_key(appx_store + ("Deprovisioned\\" + name));
        run_powershell_command(system, "Remove-AppxPackage -Package " + name + " 2>$null");
        run_powershell_command(system, "Remove-AppxPackage -Package " + name + " -AllUsers 2>$null");
        for (const auto& sid : marked)
            system.delete_machine_key(end_of_life_mark(sid, name));
        write_detail(log, name);
    }
    delete_stale_end_of_life_marks(system);
}

}  // namespace vexmoor
