// Removing a folder tree as rd /s /q does, without ever following a link inside it.
#include <windows.h>

#include "platform/win32/checked_walk.h"
#include "platform/win32/entries.h"
#include "platform/win32/files.h"

namespace vexmoor::win32 {
namespace {

// As rd /s /q does: through the entry's own handle, so on a link it is the link's attribute.
void clear_read_only(HANDLE entry, DWORD attributes)
{
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        return;
    constexpr DWORD settable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
    FILE_BASIC_INFO basic{};  // times of zero are left as they are
    basic.FileAttributes = (attributes & settable) ? (attributes & settable) : FILE_ATTRIBUTE_NORMAL;
    // A refusal shows when the entry cannot be removed.
    SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof(basic));
}

}  // namespace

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
