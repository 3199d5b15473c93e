// Folders of this program's own under ProgramData, which every user can write to: where it is,
// and folders private to Administrators and SYSTEM, made and held in one step.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "app/program_data/folder_rules.h"
#include "platform/win32/handles.h"

namespace vexmoor::app {

// How a folder of ours is held while it is in use. Without FILE_SHARE_DELETE nobody can delete,
// rename or swap it, and a sweep, which asks for DELETE, passes it by. FILE_LIST_DIRECTORY is
// what makes that hold: Windows keeps no sharing for a handle with neither data nor delete
// access, so a handle with FILE_READ_ATTRIBUTES alone holds nothing. Write sharing stays: a
// rename inside the folder opens it for writing.
inline constexpr DWORD held_access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
inline constexpr DWORD held_sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// ProgramData, from the system's own record rather than the variable, which the user can set.
std::wstring program_data();

// The folder at path (ProgramData) opened to find and make entries relative to it. Throws
// RunError when it is no folder.
win32::UniqueHandle open_folder(const std::wstring& path);

// A new folder name in the folder open on parent, with access for Administrators and SYSTEM
// only and Administrators as its owner, returned held (held_access, held_sharing), and with
// DELETE, so that it goes through the handle it was made with, never by its path. Fails on
// anything already there, a planted folder or link included: null, with the thread's last error
// set (ERROR_ALREADY_EXISTS then).
win32::UniqueHandle create_private_folder(HANDLE parent, std::wstring_view name);

// A GUID as text, upper-case, without braces: a name nobody can have made ready in advance.
std::wstring new_guid();

// What a handle or a listing says an entry is.
inline Shape shape_of(DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Shape::link;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? Shape::plain_folder : Shape::plain_file;
}

}  // namespace vexmoor::app
