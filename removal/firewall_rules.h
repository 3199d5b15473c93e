// Windows Firewall's rules for Edge's programs once those programs are gone: Edge's installer adds
// one for the browser, the WebView one per version it ever had, and Microsoft's uninstall leaves
// them all. Read from the firewall's own policy store, which nothing here writes: netsh, Windows's
// own tool, deletes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "removal/progress_log.h"

namespace vexmoor {

// What netsh needs to name one rule: its Name and App fields as the rule holds them.
struct FirewallRule {
    std::string name;
    std::string program;
    bool operator==(const FirewallRule&) const = default;
};

// One rule's data, "v2.30|Action=Allow|...|App=C:\...\msedge.exe|Name=...|", read as bytes anyone
// could have written: a version, then "Key=Value" fields each ended by "|". Nothing when it is not
// of that form, or its Name or its App (keys letter case aside) is missing, empty or given twice:
// a rule that reads two ways is no one's to delete.
std::optional<FirewallRule> parse_firewall_rule(std::string_view data);

// The path of the program a rule's App names, when it lies in Edge's folders (firewall_rule_folders)
// as written, or through %ProgramFiles(x86)% or %SystemDrive% at its start, which the run expands
// to its fixed roots, never to an environment's values. Nothing for any other program, for
// another variable, or for a name with a step Windows would read as another (see lies_below):
// such a rule is not judged, and stays.
std::optional<std::string> edge_program_of_rule(std::string_view app);

// The rules in the store now whose program lies in Edge's folders and is not there, in the store's
// order. One read of the store: its value names, then each value once. Never fails.
std::vector<FirewallRule> gone_programs_firewall_rules(System& system);

// Once the browser's marker is gone, after the other stages: netsh deletes each of
// gone_programs_firewall_rules by its name and program, and " Rule: {name}" is logged where it
// reports success. One it does not delete stays; the end state names it.
void remove_firewall_rules(System& system, ProgressLog& log);

}  // namespace vexmoor
