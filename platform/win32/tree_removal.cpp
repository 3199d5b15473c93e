// Removing a folder tree as rd /s /q does, without ever following a link inside it.
#include <windows.h>

#include "platform/win32/checked_walk.h"
#include "platform/win32/entries.h"
#include "platform/win32/files.h"

namespace vexmoor::win32 {

void remove_tree(const std::string& path)
{
    Work work{"remove", DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, true, {}, {}};
    work.on_entry = [&work](const std::string& entry_path, HANDLE entry, DWORD attributes) {
        clear_read_only(entry, attributes);
        if (!is_plain_folder(attributes))
            delete_through(entry_path, entry);
    };
    work.on_folder_done = [&work](const std::string& folder_path, HANDLE folder) {
        delete_through(folder_path, folder);
    };
    walk_checked(path, work);
}

}  // namespace vexmoor::win32
