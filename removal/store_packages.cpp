// Edge's store packages, Game Assist among them: marked end-of-life (for the user and the system
// account) and deprovisioned by empty registry keys named after each package, then removed for
// the user and for all users. The end-of-life marks are needed only while the removal commands run;
// left behind, they make Windows's cumulative updates fail and roll back, so they go again,
// and so do those of Edge packages that earlier runs left. The deprovisioned mark stays: it
// keeps the package from being provisioned for new users.
#include <string_view>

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

// PowerShell's -like, for the query's patterns: * for anything, letter case aside.
bool like(std::string_view text, std::string_view pattern)
{
    if (pattern.empty())
        return text.empty();
    const std::string_view rest(pattern.data() + 1, pattern.size() - 1);
    if (pattern[0] == '*')
        return like(text, rest) || (!text.empty() && like({text.data() + 1, text.size() - 1}, pattern));
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    return !text.empty() && fold(text[0]) == fold(pattern[0]) && like({text.data() + 1, text.size() - 1}, rest);
}

// The package query's patterns, in its order: each -like's quoted text.
constexpr std::string_view like_pattern(std::size_t which)
{
    constexpr std::string_view opening = R"(-like ")";
    std::size_t at = 0;
    for (std::size_t pattern = 0; pattern <= which; ++pattern)
        at = edge_package_query.find(opening, at) + opening.size();
    return edge_package_query.substr(at, edge_package_query.find('"', at) - at);
}
// All of them: a pattern the query asks for and no mark is judged by would leave its marks.
constexpr std::string_view package_patterns[] = {like_pattern(0), like_pattern(1)};
static_assert(edge_package_query.find("-like", package_patterns[1].data() - edge_package_query.data()) ==
              std::string_view::npos);

// A name the package query would find (a mark is named after its package).
bool names_edge(const std::string& key_name)
{
    for (const std::string_view pattern : package_patterns) {
        if (like(key_name, pattern))
            return true;
    }
    return false;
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
    const std::string packages = query(system, {"powershell", "-Command", std::string(edge_package_query)});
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
