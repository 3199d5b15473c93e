// The /quiet log file, made new by each run relative to a folder held open. A /log path's
// folders are opened one at a time from its root, each through a handle checked to be a plain
// folder: we run elevated, and a link that a user put on the way (C:\Windows\Temp is theirs to
// write) must not send the write, or the deletion of the last run's log, anywhere else.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "app/program_data/folder_rules.h"
#include "platform/win32/handles.h"

namespace vexmoor::app {

// The log file, replaced by each run.
struct LogFile {
    std::string path;
    win32::UniqueHandle file;
};

// An entry as both its folder's listing and a handle opened on it as itself show it (Wine's
// handle on a link shows what the link leads to; its listing shows the link). handle is open
// on a plain folder or file, null for a link or nothing.
struct CheckedEntry {
    Shape shape = Shape::missing;
    win32::UniqueHandle handle;
};

// The entry name in the folder open on folder (at folder_path), opened relative to that handle
// with access and share. An entry swapped for another since the listing counts as a link.
// Throws RunError when the folder cannot be listed or the entry cannot be opened. after_listing
// runs between the listing and the open, where a user could swap the entry; tests swap it there.
CheckedEntry open_checked(HANDLE folder, const std::wstring& folder_path, std::wstring_view name, DWORD access,
                          DWORD share, const std::function<void()>& after_listing = {});

// The log name in the folder open on folder (at folder_path): the last run's, when it is a
// plain file, deleted through its own handle, and the new one made in its place, both relative
// to that handle. A link or a folder in its place throws RunError, with nothing removed.
LogFile replace_log_in(HANDLE folder, const std::wstring& folder_path, std::wstring_view name);

// The log at path, a full path on a drive or a share: its root opened by name, each folder
// below it relative to the one before and checked, then replace_log_in. Under WOW64 a path in
// the system folder is taken from the native one. A link, a file or nothing where a folder
// belongs throws RunError "cannot write the log <path>: <why>", with nothing removed.
LogFile replace_log_at(const std::wstring& path);

}  // namespace vexmoor::app
