// Going through a folder tree to act on every entry, each through a handle opened on it as
// itself and checked to be the entry its folder's listing named; links are acted on as links,
// never followed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/run_error.h"

namespace vexmoor::win32 {

// What a checked walk does, and the words its failures are told in.
struct Work {
    const char* verb;  // "cannot <verb> <path>: <reason>"
    DWORD access;      // on every entry; a plain folder is opened to list as well
    // What becomes of a link that cannot be opened as itself (see check_is_listed_entry):
    // a failure, or left alone as if it were not there.
    bool link_not_itself_fails;
    // On every entry, through its checked handle; a folder's before what is in it.
    std::function<void(const std::string& path, HANDLE entry, DWORD attributes)> on_entry;
    // On a plain folder, once everything in it has been through on_entry.
    std::function<void(const std::string& path, HANDLE folder)> on_folder_done;
    // When set, told the path of every entry that fails, as it fails (the first failure is
    // still thrown at the end).
    std::function<void(const std::string& path)> on_failure;

    [[noreturn]] void fail(const std::string& path, const std::string& reason) const
    {
        throw_run_error({"cannot ", verb, " ", path, ": ", reason});
    }
};

// Goes through the tree at top, entering a folder only through a handle opened on it as itself
// and checked to be the plain folder its listing named, and listing that very handle. Each
// entry is opened by its full \\?\ path below its checked folder, and checked in turn. Like
// rd /s /q, an entry that fails stays and the rest still goes; the first failure is thrown at
// the end. Without recursion: a deep tree cannot exhaust the stack.
void walk_checked(const std::string& top, const Work& work);

}  // namespace vexmoor::win32
