// The resource directory: a folder of this process's own that holds the Edge installer the
// exe carries, written out when the first run starts.
#pragma once

#include <string>

namespace vexmoor::app {

// %ProgramData%\Vexmoor-<GUID>, made fresh (never an existing folder) with access for
// Administrators and SYSTEM only. The installer runs elevated from here, so no unprivileged
// process may put another program in its place.
class ResourceFolder {
public:
    ResourceFolder() = default;
    // Removes the folder. An installer still running from it keeps its file in use: then
    // Windows removes both at the next restart.
    ~ResourceFolder();
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    // The folder's path, making it and writing setup.exe into it on the first call.
    // Throws RunError when either fails.
    const std::string& path();

private:
    std::wstring folder_;
    std::string folder_utf8_;
    bool installer_written_ = false;
};

}  // namespace vexmoor::app
