/*
 * Builds the list in three layers: folders the run holds fixed, Program Files folders read from
 * the registry, then the machine's environment values. Values of the last layer are expanded only
 * with the first two. The order in which the registry lists names therefore cannot change what a
 * value expands to.
 */
#include "removal/machine_environment.h"

#include "removal/edge_footprint.h"

namespace vexmoor {

namespace {

// Windows's own folders, each a root the run knows and what follows it.
struct FixedFolder {
    const char* name;
    // Held by reference, so each root must outlive the table; machine_variables keeps drive as a
    // named local for this.
    const std::string& root;
    const char* below;
};

}  // namespace

Variables machine_variables(System& system)
{
    const std::string drive = windows_folder.substr(0, 2);
    const FixedFolder fixed_folders[] = {
        {"SystemDrive", drive, ""},
        {"SystemRoot", windows_folder, ""},
        {"windir", windows_folder, ""},
        {"ProgramFiles(x86)", program_files_x86, ""},
        {"CommonProgramFiles(x86)", program_files_x86, R"(\Common Files)"},
        {"ProgramData", program_data_folder, ""},
        {"ALLUSERSPROFILE", program_data_folder, ""},
        {"PUBLIC", profiles_folder, R"(\Public)"},
    };
    Variables variables;
    for (const auto& folder : fixed_folders)
        variables.emplace_back(folder.name, folder.root + folder.below);
    // What the native shell, which starts a shortcut, calls Program Files: the 64-bit folder.
    const std::string current_version = "HKLM\\" + windows_current_version_key;
    for (const char* recorded : {"ProgramFilesDir", "CommonFilesDir"}) {
        if (const auto folder = system.registry_value(current_version, recorded)) {
            // P picks ProgramFiles and ProgramW6432; CommonFilesDir starts with C and picks the
            // Common pair.
            const bool programs = recorded[0] == 'P';
            variables.emplace_back(programs ? "ProgramFiles" : "CommonProgramFiles", *folder);
            variables.emplace_back(programs ? "ProgramW6432" : "CommonProgramW6432", *folder);
        }
    }
    const Variables fixed = variables;
    const std::string environment = "HKLM\\" + machine_environment_key;
    for (const auto& name : system.registry_value_names(environment)) {
        const auto value = system.registry_value(environment, name);
        // A value that cannot be read and one that cannot be expanded both end as nullopt and are
        // skipped.
        if (const auto expanded = value ? expand_environment_strings(*value, fixed) : std::nullopt)
            variables.emplace_back(name, *expanded);
    }
    return variables;
}

}  // namespace vexmoor
