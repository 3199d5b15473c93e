#include "removal/firewall_rules.h"

#include <algorithm>
#include <cctype>

#include "platform/paths.h"
#include "platform/text.h"
#include "removal/edge_footprint.h"
#include "removal/log_entry.h"
#include "removal/tools.h"

namespace vexmoor {
namespace {

// "v2.30": how the store marks its format.
bool is_version(std::string_view field)
{
    if (field.size() < 4 || field.front() != 'v')
        return false;
    const auto dot = field.find('.');
    const auto digits = [](std::string_view part) {
        return !part.empty() && std::ranges::all_of(part, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    return dot != std::string_view::npos && digits(field.substr(1, dot - 1)) && digits(field.substr(dot + 1));
}

// The spellings of the Program Files (x86) root a rule's App may start with. The run acts only
// where Windows keeps that folder at its fixed place on C: (fixed_paths.h), so each stands for a
// fixed text: no environment, which the user who started the run could set, decides what a rule
// names.
struct Root {
    std::string_view variable;
    std::string_view expanded;
};
constexpr std::string_view system_drive = "C:";

// Each step of path ends otherwise than in a dot or a blank, which Windows drops when it opens a
// name: "msedge.exe." would be msedge.exe to the firewall, and missing to a check of the name as
// written.
bool no_step_ends_in_a_dot_or_blank(std::string_view path)
{
    for (std::size_t at = 0; at <= path.size();) {
        const auto end = std::min(path.find('\\', at), path.size());
        if (end > at && (path[end - 1] == '.' || path[end - 1] == ' '))
            return false;
        at = end + 1;
    }
    return true;
}

bool delete_rule(System& system, const FirewallRule& rule)
{
    // One argument each: netsh reads "name=..." and "program=..." as the joined vector gives them
    // back, whatever quotes or blanks a name holds.
    auto request = console_tool(system, {"netsh", "advfirewall", "firewall", "delete", "rule", "name=" + rule.name,
                                         "program=" + rule.program});
    request.out = request.err = Stream::capture;
    return system.run(request).exit_status == 0;
}

}  // namespace

std::optional<FirewallRule> parse_firewall_rule(std::string_view data)
{
    const auto first = data.find('|');
    if (first == std::string_view::npos || !is_version(data.substr(0, first)))
        return std::nullopt;
    std::optional<std::string> name;
    std::optional<std::string> program;
    std::string_view rest = data.substr(first + 1);
    while (!rest.empty()) {
        const auto end = rest.find('|');
        if (end == std::string_view::npos)
            return std::nullopt;
        const auto field = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const auto equals = field.find('=');
        if (equals == 0 || equals == std::string_view::npos)
            return std::nullopt;
        const auto key = field.substr(0, equals);
        auto* slot = same_ignoring_ascii_case(key, "Name") ? &name : same_ignoring_ascii_case(key, "App") ? &program : nullptr;
        if (slot == nullptr)
            continue;
        if (*slot)
            return std::nullopt;
        *slot = std::string(field.substr(equals + 1));
    }
    if (!name || !program || name->empty() || program->empty())
        return std::nullopt;
    return FirewallRule{std::move(*name), std::move(*program)};
}

std::optional<std::string> edge_program_of_rule(std::string_view app)
{
    const Root roots[] = {{"%ProgramFiles(x86)%", program_files_x86}, {"%SystemDrive%", system_drive}};
    std::string path(app);
    for (const auto& root : roots) {
        if (path.size() >= root.variable.size() && same_ignoring_ascii_case(path.substr(0, root.variable.size()), root.variable)) {
            path = std::string(root.expanded) + path.substr(root.variable.size());
            break;
        }
    }
    if (path.find('%') != std::string::npos || !no_step_ends_in_a_dot_or_blank(path))
        return std::nullopt;
    if (std::ranges::none_of(firewall_rule_folders, [&](const std::string& folder) { return lies_below(path, folder); }))
        return std::nullopt;
    return path;
}

std::vector<FirewallRule> gone_programs_firewall_rules(System& system)
{
    std::vector<FirewallRule> rules;
    for (const auto& value : system.registry_value_names(firewall_rules_key)) {
        const auto data = system.registry_value(firewall_rules_key, value);
        if (!data)
            continue;
        auto rule = parse_firewall_rule(*data);
        if (!rule)
            continue;
        const auto program = edge_program_of_rule(rule->program);
        if (!program || system.exists(*program))
            continue;
        // Rules alike in both are one to netsh, which deletes them all at once. Letter case
        // counts here: where netsh ignores it, a second call finds none and logs nothing.
        if (std::ranges::find(rules, *rule) == rules.end())
            rules.push_back(std::move(*rule));
    }
    return rules;
}

void remove_firewall_rules(System& system, ProgressLog& log)
{
    if (system.exists(edge_install_marker))
        return;
    for (const auto& rule : gone_programs_firewall_rules(system)) {
        if (delete_rule(system, rule))
            write_detail(log, "Rule: " + with_visible_escapes(rule.name));
    }
}

}  // namespace vexmoor
