// The resource directory: a folder of this process's own that holds the copies of the Edge
// installers a run takes from the PC, made when a run first needs one.
#pragma once

#include <string>

#include "platform/win32/handles.h"

namespace vexmoor::app {

// %ProgramData%\Vexmoor-<GUID>, made fresh (never an existing folder) with access for
// Administrators and SYSTEM only. The installers run elevated from here, so no unprivileged
// process may put another program in their place.
class ResourceFolder {
public:
    ResourceFolder() = default;
    ~ResourceFolder() { remove(); }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    // Copies the installer at the path the run names into the folder under name and gives the
    // copy's path. The first call makes the folder, after the folders that earlier instances left
    // when they could not end normally (a crash, the power cut) are swept: only folders named as
    // this program names them, owned by Administrators or SYSTEM, holding nothing but installer
    // copies, that no running instance holds (see leftover_sweep.h). The installer is read
    // through a handle opened on it as itself, and a link or a folder in its place is refused. A
    // copy that holds the same bytes already is left as it is: an installer started from it in an
    // earlier run may still be running. Throws RunError when any of this fails.
    std::string copy_in(const std::string& installer, const std::string& name);

    // Removes the copies and the folder; an installer still running from it keeps its file in
    // use, and then Windows removes both at the next restart. Nothing when there is no folder.
    void remove();

private:
    void make();

    std::wstring folder_;
    // The folder, held from its making as private_folders.h says, so that another instance's
    // sweep of leftovers passes it by.
    win32::UniqueHandle held_;
};

}  // namespace vexmoor::app
