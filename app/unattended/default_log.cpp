#include "app/unattended/default_log.h"

#include <windows.h>

#include <string_view>

#include "app/program_data/folder_rules.h"
#include "app/program_data/private_folders.h"
#include "platform/run_error.h"
#include "platform/win32/entries.h"
#include "platform/win32/unicode.h"

namespace vexmoor::app {
namespace {

[[noreturn]] void fail(const std::string& what, const std::wstring& path, DWORD code)
{
    throw RunError(what + " " + win32::narrow(path) + ": " + win32::error_text(code));
}

bool is_missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

win32::UniqueHandle held_private_folder(HANDLE parent, const std::wstring& parent_path, std::wstring_view name)
{
    const std::wstring path = win32::child_path(parent_path, name);
    // Whoever put something there can put it back between the move and the making: a few tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // DELETE, to move it aside through this very handle should it not be kept.
        win32::UniqueHandle standing =
            win32::open_in_folder(parent, name, DELETE | READ_CONTROL | held_access, held_sharing);
        if (!standing && GetLastError() == ERROR_ACCESS_DENIED) {
            // A user's folder may shut out everyone but its owner; it is moved aside all the same
            // (ProgramData lets Administrators and SYSTEM delete and so rename what is in it),
            // with its owner unread.
            standing = win32::open_in_folder(parent, name, DELETE | FILE_READ_ATTRIBUTES, held_sharing);
        }
        Shape shape = Shape::missing;
        std::string owner;
        if (standing) {
            const auto facts = win32::facts_of(standing.get());
            if (!facts)
                fail("cannot read", path, GetLastError());
            shape = shape_of(facts->attributes);
            owner = win32::owner_of(standing.get()).value_or("");
        } else if (!is_missing(GetLastError())) {
            fail("cannot open the folder", path, GetLastError());
        }
        switch (log_folder_step(shape, owner)) {
        case LogFolderStep::keep:
            return standing;
        case LogFolderStep::move_aside_and_make:
            // Through the handle checked, not by path: what moves is what was judged, and it
            // lands beside it, in the folder held above.
            win32::rename_in_folder(win32::narrow(path), standing.get(), parent,
                                    win32::widen(moved_aside_name(win32::narrow(name), win32::narrow(new_guid()))));
            standing.reset();
            break;
        case LogFolderStep::make:
            break;
        }
        if (auto made = create_private_folder(parent, name))
            return made;
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)
            fail("cannot create the folder", path, GetLastError());
    }
    throw RunError("cannot create the folder " + win32::narrow(path) + ": something else keeps taking its place");
}

LogFile create_default_log()
{
    const std::wstring root_path = program_data();
    const auto root = open_folder(root_path);
    const auto vexmoor = held_private_folder(root.get(), root_path, L"Vexmoor");
    const std::wstring vexmoor_path = win32::child_path(root_path, L"Vexmoor");
    const auto logs = held_private_folder(vexmoor.get(), vexmoor_path, L"Logs");
    const std::wstring path = win32::child_path(win32::child_path(vexmoor_path, L"Logs"), L"vexmoor.log");

    LogFile log{win32::narrow(path), {}};
    // The last run's log goes first, as itself (a link as the link), and the new one must be new.
    if (const auto last = win32::open_in_folder(logs.get(), L"vexmoor.log", DELETE | FILE_READ_ATTRIBUTES))
        win32::delete_through(log.path, last.get());
    else if (!is_missing(GetLastError()))
        fail("cannot replace the log", path, GetLastError());
    log.file = win32::create_in_folder(logs.get(), L"vexmoor.log", win32::NewEntry::file, GENERIC_WRITE, FILE_SHARE_READ);
    if (!log.file)
        fail("cannot write the log", path, GetLastError());
    return log;
}

}  // namespace vexmoor::app
