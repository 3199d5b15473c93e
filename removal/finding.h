// How the stages find what they remove, one rule each, so that a look at what a run left finds
// exactly what a run would take: the same names, the same case rules, links passed by alike.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/walk.h"
#include "removal/edge_footprint.h"

namespace vexmoor {

// The names the package query prints, in its order; none when it prints nothing. A query that
// fails or answers in anything but UTF-8 throws RunError.
std::vector<std::string> edge_package_names(System& system);

// A Run key the run reaches: the current user's, and as SYSTEM each logged-on user's. shown
// names it in the reg tool's form; open gives nothing when the key is not there, and throws
// RunError when it is there but cannot be opened.
struct RunKey {
    std::string shown;
    std::function<std::unique_ptr<OpenKey>()> open;
};
std::vector<RunKey> run_keys_reached(System& system);

// The names of the key's values that begin with "MicrosoftEdge" (case counts), in index order,
// all read before anything is done to them. Throws RunError.
std::vector<std::string> edge_run_value_names(OpenKey& key);

// Every file below the task folder, at any depth, by its path below it ("\Folder\Task"), found
// through held folders: no junction, no folder a user made. Throws RunError when the task folder
// cannot be walked.
std::vector<std::string> task_file_paths(System& system);

// The names of the scheduled tasks whose name holds "MicrosoftEdge" (case counts), in the
// listing's order. A line that is not all quoted fields, as many as the header's, is passed by,
// and so is a name that is not, letter case aside, one of task_files (task_file_paths): what the
// code page made of a name it could not carry names none. A listing that cannot be read in the
// ANSI code page throws RunError.
std::vector<std::string> edge_task_names(System& system, const std::vector<std::string>& task_files);

// A file in the task folder (at any depth) that is one of Edge's tasks the run removes: its name
// begins with "MicrosoftEdge", and Edge Update's own update tasks stay while updater_kept.
bool is_edge_task_file(const std::string& name, bool updater_kept);

// Every profile's desktop shortcut paths, whether or not anything is there. Throws RunError when
// the profiles folder cannot be listed.
std::vector<std::string> desktop_shortcut_paths(System& system);

// The entries at the top of the system folder named MicrosoftEdge*.exe (case counts). Throws
// RunError when the folder cannot be listed.
std::vector<ScannedEntry> edge_system_executables(System& system);

// Walks the system apps folder and calls act with the path of each Microsoft.MicrosoftEdge*
// folder (case counts), at any depth. A folder act leaves in place is walked into afterwards.
void for_each_edge_system_app_folder(System& system, const std::function<void(const std::string& path)>& act);

}  // namespace vexmoor
