#include "app/unattended/default_log.h"

#include <windows.h>

#include <string>

#include "app/program_data/private_folders.h"
#include "platform/run_error.h"
#include "platform/win32/entries.h"
#include "platform/win32/unicode.h"

namespace vexmoor::app {
namespace {

// From Windows itself: %SystemRoot% in the environment is whatever the user who started us set.
std::wstring windows_folder()
{
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        win32::throw_error({"cannot find the Windows folder"}, GetLastError());
    return std::wstring(buffer, length);
}

}  // namespace

LogFile create_default_log()
{
    const std::wstring logs_path = win32::child_path(windows_folder(), L"Logs");
    const auto logs = open_folder(logs_path);
    const std::wstring path = win32::child_path(logs_path, L"Vexmoor");
    // Held without delete sharing, as our folders are, so that nothing swaps it meanwhile. What
    // stands there was put by an administrator; a link or a file is still not written through.
    CheckedEntry vexmoor = open_checked(logs.get(), logs_path, L"Vexmoor", held_access, held_sharing);
    switch (vexmoor.shape) {
    case Shape::plain_folder:
        break;
    case Shape::missing:
        vexmoor.handle = create_private_folder(logs.get(), L"Vexmoor");
        if (!vexmoor.handle) {
            const DWORD error = GetLastError();
            win32::throw_error({"cannot create the folder ", win32::narrow(path)}, error);
        }
        break;
    case Shape::link:
    case Shape::plain_file:
        throw_run_error({"cannot write the log in ", win32::narrow(path), ": it is not a plain folder"});
    }
    return replace_log_in(vexmoor.handle.get(), path, L"vexmoor.log");
}

}  // namespace vexmoor::app
