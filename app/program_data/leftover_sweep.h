// The sweep of resource folders that instances which could not end normally (a crash, the
// power cut, the time limit) left under ProgramData, and of the notes they hold.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program_data/folder_rules.h"

namespace vexmoor::app {

// Every Vexmoor-<GUID> entry of the folder open on root (ProgramData, at path) is held as it is,
// without delete or write sharing, and removed only when may_go agrees with what that handle
// shows (owner, kind, what it holds): each note, then each installer copy, through a handle opened
// relative to it and checked to be a plain file, then the folder through its own handle. A folder
// that a running instance holds cannot be held so, and stays; so does anything that fails. Gives
// the parts the notes of the folders may_go agreed with named, each once: they are the caller's
// now. may_go is the rule of folder_rules.h; tests put another in its place where Wine cannot
// show an owner.
std::vector<Made> sweep_leftover_resource_folders(HANDLE root, const std::wstring& path,
                                                  const std::function<bool(const LeftoverFolder&)>& may_go = may_sweep);

}  // namespace vexmoor::app
