#include "removal/machine_environment.h"

#include "platform/text.h"
#include "removal/edge_footprint.h"

namespace vexmoor {

MachineEnvironment::MachineEnvironment(System& system)
{
    const auto set = [&](const std::string& name, const std::string& value) { values_[ascii_lower(name)] = value; };
    set("SystemDrive", windows_folder.substr(0, 2));
    set("SystemRoot", windows_folder);
    set("windir", windows_folder);
    set("ProgramFiles(x86)", program_files_x86);
    set("CommonProgramFiles(x86)", program_files_x86 + R"(\Common Files)");
    set("ProgramData", program_data_folder);
    set("ALLUSERSPROFILE", program_data_folder);
    set("PUBLIC", profiles_folder + R"(\Public)");
    // What the native shell, which starts a shortcut, calls Program Files: the 64-bit folder.
    const std::string current_version = "HKLM\\" + windows_current_version_key;
    for (const auto& [names, recorded] : {std::pair{std::pair{"ProgramFiles", "ProgramW6432"}, "ProgramFilesDir"},
                                          std::pair{std::pair{"CommonProgramFiles", "CommonProgramW6432"}, "CommonFilesDir"}}) {
        if (const auto folder = system.registry_value(current_version, recorded)) {
            set(names.first, *folder);
            set(names.second, *folder);
        }
    }
    // Expanded with the fixed ones alone, which the system's own never replace.
    const std::map<std::string, std::string> fixed = values_;
    const VariableLookup fixed_lookup = [&](std::string_view name) -> std::optional<std::string> {
        const auto at = fixed.find(ascii_lower(std::string(name)));
        return at == fixed.end() ? std::nullopt : std::optional<std::string>(at->second);
    };
    const std::string environment = "HKLM\\" + machine_environment_key;
    for (const auto& name : system.registry_value_names(environment)) {
        if (fixed.contains(ascii_lower(name)))
            continue;
        const auto value = system.registry_value(environment, name);
        if (const auto expanded = value ? expand_environment_strings(*value, fixed_lookup) : std::nullopt)
            set(name, *expanded);
    }
}

std::optional<std::string> MachineEnvironment::value(std::string_view name) const
{
    const auto at = values_.find(ascii_lower(std::string(name)));
    return at == values_.end() ? std::nullopt : std::optional<std::string>(at->second);
}

VariableLookup MachineEnvironment::lookup(std::map<std::string, std::string> more) const
{
    std::map<std::string, std::string> first;
    for (auto& [name, value] : more)
        first[ascii_lower(name)] = std::move(value);
    return [this, first = std::move(first)](std::string_view name) -> std::optional<std::string> {
        const auto at = first.find(ascii_lower(std::string(name)));
        return at != first.end() ? std::optional<std::string>(at->second) : value(name);
    };
}

}  // namespace vexmoor
