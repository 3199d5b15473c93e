// The log of /quiet where no /log names one: %ProgramData%\Vexmoor\Logs\vexmoor.log, in folders
// that only Administrators and SYSTEM can touch, whatever a user put in their place beforehand.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/handles.h"

namespace vexmoor::app {

// The log file, replaced by each run.
struct LogFile {
    std::string path;
    win32::UniqueHandle file;
};

// The folder name in the folder open on parent (at parent_path), opened as itself relative to
// that handle. Kept when it is a plain folder owned by Administrators or SYSTEM; anything else (a
// user's folder, a link, a file) is moved aside beside it as "<name>.<GUID>.moved", with all it
// holds, and the folder made anew as private_folders.h makes them. Returned held (held_access,
// held_sharing). Throws RunError.
win32::UniqueHandle held_private_folder(HANDLE parent, const std::wstring& parent_path, std::wstring_view name);

// Vexmoor and Logs under ProgramData, each as held_private_folder leaves it; the last run's log
// is then deleted and the new one made, both relative to the held Logs folder. Throws RunError.
LogFile create_default_log();

}  // namespace vexmoor::app
