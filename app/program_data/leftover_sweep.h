// The sweep of resource folders that instances which could not end normally (a crash, the
// power cut, the time limit) left under ProgramData, and the notes they hold.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program_data/folder_rules.h"

namespace vexmoor::app {

// Every Vexmoor-<GUID> entry of the folder open on root (ProgramData, at path) is held as it is,
// without delete or write sharing, and removed only when may_go agrees with what that handle
// shows (owner, kind, what it holds): each installer copy through a handle opened relative to it and
// checked to be a plain file, then the folder through its own handle. A folder that a running
// instance holds cannot be held so, and stays; so does anything that fails. may_go is the rule
// of folder_rules.h; tests put another in its place where Wine cannot show an owner.
void sweep_leftover_resource_folders(HANDLE root, const std::wstring& path,
                                     const std::function<bool(const LeftoverFolder&)>& may_go = may_sweep);

// The parts noted in the resource folders left under root (held as the sweep holds them, so a
// running instance's are passed by) that left_by_us agrees with, each once.
std::vector<Made> notes_left(HANDLE root, const std::wstring& path,
                             const std::function<bool(const LeftoverFolder&)>& left_by_us = is_left_by_us);

// Deletes the notes of what in those folders, each through a handle opened relative to its
// folder and checked to be a plain file. Never fails: a note that cannot go stays.
void forget_notes_left(HANDLE root, const std::wstring& path, Made what,
                       const std::function<bool(const LeftoverFolder&)>& left_by_us = is_left_by_us);

}  // namespace vexmoor::app
