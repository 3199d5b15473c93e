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
    // this program names them, owned by Administrators or SYSTEM, holding nothing but setup.exe,
    // that no running instance holds (see leftover_sweep.h).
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
    // The folder, held from its making as private_folders.h says, so that another instance's
    // sweep of leftovers passes it by.
    win32::UniqueHandle held_;
};

}  // namespace vexmoor::app
