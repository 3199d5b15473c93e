// The shortcuts a user meets where they look for programs, judged by what each starts: every
// profile's Desktop (and the Desktop its shell folders name inside it), Start Menu programs and
// Quick Launch with its pins, and the Start Menu and Desktop of all users. A shortcut is the
// browser's only where its target lies in the browser's own folder; one that cannot be read or
// names no local path is no one's, and stays.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/environment_strings.h"
#include "platform/system.h"
#include "removal/progress_log.h"
#include "removal/run_outcome.h"

namespace vexmoor {

// The shortcut's bytes are a shell link whose every local target names a program in the
// browser's folder (names_browser_path), its environment block expanded with the machine's
// variables (machine_environment.h); at least one such target, and no other.
bool shortcut_starts_browser(std::string_view bytes, const Variables& machine);

// Each browser's shortcut in those places, once: act gets it held open through the handle it was
// read and judged through, with its path. Every folder on the way and in each place is opened as
// itself relative to the one before, links and junctions passed by, no folder visited twice,
// each place's walk bounded; a shortcut with more than one name, one that cannot be read, and
// one bigger than any the shell writes are passed by. The paths the Desktop's, the Start Menu's
// and the taskbar pin's name rules take are theirs, not looked at here. Never fails: a place
// that cannot be reached or listed keeps what is in it.
void for_each_browser_shortcut(System& system, FileUse use,
                               const std::function<void(HeldFile& shortcut, const std::string& path)>& act);

// Once the browser's marker is gone: each browser's shortcut goes through its own handle, with
// " File: {path}", or stays with the red " Not removed: {path}". Gives the files left.
RunOutcome remove_browser_shortcuts(System& system, ProgressLog& log);

}  // namespace vexmoor
