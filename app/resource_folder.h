// The resource directory: a folder of this process's own that holds the Edge installer the
// exe carries, written out when the first run starts.
#pragma once

#include <string>

#include "platform/win32/handles.h"

namespace vexmoor::app {

// %ProgramData%\Vexmoor-<GUID>, made fresh (never an existing folder) with access for
// Administrators and SYSTEM only. The installer runs elevated from here, so no unprivileged
// process may put another program in its place.
class ResourceFolder {
public:
    ResourceFolder() = default;
    ~ResourceFolder() { remove(); }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    // The folder's path, made on the first call, after the folders that earlier instances left
    // when they could not end normally (a crash, the power cut) are swept: only folders named as
    // this program names them, holding nothing but setup.exe, that no running instance holds.
    // Every call checks that setup.exe in it is there with the bytes the exe carries, and
    // writes it again when not: something may have removed it since the last run. Throws
    // RunError when that fails.
    const std::string& path();

    // Removes setup.exe and the folder; an installer still running from it keeps its file in
    // use, and then Windows removes both at the next restart. Nothing when there is no folder.
    void remove();

private:
    std::wstring folder_;
    std::string folder_utf8_;
    // The folder held open without delete sharing, so that another instance's sweep of
    // leftovers passes it by.
    win32::UniqueHandle held_;
};

// ProgramData, from the system's own record rather than the variable, which the user can set.
std::wstring program_data();

// A new folder with access for Administrators and SYSTEM only; fails (RunError) on anything
// already there, a planted folder or link included.
void create_private_folder(const std::wstring& path);

}  // namespace vexmoor::app
