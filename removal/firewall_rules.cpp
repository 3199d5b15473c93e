#include "removal/firewall_rules.h"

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
    int dots = 0;
    for (std::size_t at = 1; at < field.size(); ++at) {
        const char c = field[at];
        if (c == '.' && at > 1 && at + 1 < field.size())
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return !field.empty() && field[0] == 'v' && dots == 1;
}

constexpr std::string_view system_drive = "C:";

bool delete_rule(System& system, const FirewallRule& rule)
{
    // One argument each: netsh reads "name=..." and "program=..." as the joined vector gives them
    // back, whatever quotes or blanks a name holds.
    return succeeds(system, {"netsh", "advfirewall", "firewall", "delete", "rule", "name=" + rule.name,
                             "program=" + rule.program});
}

}  // namespace

std::optional<FirewallRule> parse_firewall_rule(std::string_view data)
{
    // Name's, then App's.
    std::string_view fields[2];
    bool version = false;
    for (std::size_t end; (end = data.find('|')) != std::string_view::npos;) {
        const std::string_view field(data.data(), end);
        data.remove_prefix(end + 1);
        if (!version) {
            if (!is_version(field))
                return std::nullopt;
            version = true;
            continue;
        }
        const auto equals = field.find('=');
        if (equals == 0 || equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key(field.data(), equals);
        const int slot = same_ignoring_ascii_case(key, "Name") ? 0 : same_ignoring_ascii_case(key, "App") ? 1 : -1;
        if (slot < 0)
            continue;
        // Given twice, or empty.
        if (!fields[slot].empty() || equals + 1 == field.size())
            return std::nullopt;
        fields[slot] = {field.data() + equals + 1, field.size() - equals - 1};
    }
    // A last field without its end.
    if (!data.empty() || fields[0].empty() || fields[1].empty())
        return std::nullopt;
    return FirewallRule{std::string(fields[0]), std::string(fields[1])};
}

std::optional<std::string> edge_program_of_rule(std::string_view app)
{
    const auto starts_with = [&](std::string_view variable) {
        const bool starts = app.size() >= variable.size() && same_ignoring_ascii_case(app.substr(0, variable.size()), variable);
        if (starts)
            app.remove_prefix(variable.size());
        return starts;
    };
    // The spellings of the Program Files (x86) root an App may start with. The run acts only where
    // Windows keeps that folder at its fixed place on C: (fixed_paths.h), so each stands for a fixed
    // text: no environment, which the user who started the run could set, decides what a rule names.
    std::string path;
    if (starts_with("%ProgramFiles(x86)%"))
        path = program_files_x86;
    else if (starts_with("%SystemDrive%"))
        path = system_drive;
    path += app;
    if (path.find('%') != std::string::npos)
        return std::nullopt;
    for (const std::string* folder : firewall_rule_folders) {
        if (lies_below(path, *folder))
            return path;
    }
    return std::nullopt;
}

std::vector<FirewallRule> gone_programs_firewall_rules(System& system)
{
    std::vector<FirewallRule> rules;
    for (const auto& value : system.registry_value_names(firewall_rules_key)) {
        const auto data = system.registry_value(firewall_rules_key, value);
        auto rule = data ? parse_firewall_rule(*data) : std::nullopt;
        if (!rule)
            continue;
        const auto program = edge_program_of_rule(rule->program);
        if (program && !system.exists(*program))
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
