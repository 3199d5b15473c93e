#include "app/unattended/log_file.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/program_data/private_folders.h"
#include "platform/run_error.h"
#include "platform/win32/entries.h"
#include "platform/win32/files.h"
#include "platform/win32/system_views.h"
#include "platform/win32/unicode.h"

namespace vexmoor::app {
namespace {

constexpr DWORD to_go_through = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// While it lives, this thread's opens reach the native system folder under WOW64, those relative
// to a handle on it too: the redirector otherwise takes a file made inside the handle that
// Sysnative gave to SysWOW64. Nothing is loaded meanwhile, so no 64-bit DLL can be picked up.
class NativeFileSystemView {
public:
    NativeFileSystemView() : active_(Wow64DisableWow64FsRedirection(&previous_) != FALSE) {}
    ~NativeFileSystemView()
    {
        if (active_)
            Wow64RevertWow64FsRedirection(previous_);
    }
    NativeFileSystemView(const NativeFileSystemView&) = delete;
    NativeFileSystemView& operator=(const NativeFileSystemView&) = delete;

private:
    PVOID previous_ = nullptr;
    bool active_;
};

bool is_missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// How much of a full path is its root: "C:\" or "\\server\share\". Nothing for any other form.
std::optional<std::size_t> root_length(std::wstring_view path)
{
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\')
        return 3;
    if (!path.starts_with(L"\\\\") || path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\"))
        return std::nullopt;
    const std::size_t server_end = path.find(L'\\', 2);
    if (server_end == std::wstring_view::npos || server_end == 2)
        return std::nullopt;
    const std::size_t share_end = path.find(L'\\', server_end + 1);
    if (share_end == server_end + 1)
        return std::nullopt;
    return share_end == std::wstring_view::npos ? path.size() : share_end + 1;
}

std::vector<std::wstring> components(std::wstring_view rest)
{
    std::vector<std::wstring> parts;
    for (std::size_t at = 0; at < rest.size();) {
        const std::size_t end = std::min(rest.find(L'\\', at), rest.size());
        if (end > at)
            parts.emplace_back(rest.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

[[noreturn]] void cannot_write(const std::string& path, const std::string& why)
{
    throw_run_error({"cannot write the log ", path, ": ", why});
}

}  // namespace

CheckedEntry open_checked(HANDLE folder, const std::wstring& folder_path, std::wstring_view name, DWORD access,
                          DWORD share, const std::function<void()>& after_listing)
{
    const auto entries = win32::list_open_folder(folder, win32::narrow(folder_path));
    const auto listed = std::find_if(entries.begin(), entries.end(), [&](const win32::Listed& entry) {
        return CompareStringOrdinal(entry.name.data(), static_cast<int>(entry.name.size()), name.data(),
                                    static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    });
    if (listed == entries.end())
        return {};
    const Shape shape = shape_of(listed->attributes);
    if (shape == Shape::link)
        return {Shape::link, {}};
    if (after_listing)
        after_listing();
    win32::UniqueHandle handle = win32::open_in_folder(folder, listed->name, access, share);
    if (!handle) {
        if (is_missing(GetLastError()))
            return {};
        const DWORD error = GetLastError();
        win32::throw_error({"cannot open ", win32::narrow(win32::child_path(folder_path, name))}, error);
    }
    const auto facts = win32::facts_of(handle.get());
    if (!facts) {
        const DWORD error = GetLastError();
        win32::throw_error({"cannot read ", win32::narrow(win32::child_path(folder_path, name))}, error);
    }
    // Something else in its place since the listing was read: nothing said what it is, and it
    // may be a link made to look like the entry listed.
    if (shape_of(facts->attributes) != shape || !win32::may_be_same_entry(listed->id, facts->id))
        return {Shape::link, {}};
    return {shape, std::move(handle)};
}

LogFile replace_log_in(HANDLE folder, const std::wstring& folder_path, std::wstring_view name)
{
    LogFile log{win32::narrow(win32::child_path(folder_path, name)), {}};
    // The last run's log goes first, through its own handle, and the new one must be new: a link
    // in its place is neither written through nor removed.
    CheckedEntry last = open_checked(folder, folder_path, name, DELETE | FILE_READ_ATTRIBUTES, win32::share_all);
    switch (last.shape) {
    case Shape::missing:
        break;
    case Shape::plain_file:
        win32::delete_through(log.path, last.handle.get());
        last.handle.reset();  // it goes when this closes, and must be gone before the new one
        break;
    case Shape::link:
        throw_run_error({"cannot replace the log ", log.path, ": it is a link"});
    case Shape::plain_folder:
        throw_run_error({"cannot replace the log ", log.path, ": it is a folder"});
    }
    log.file = win32::create_in_folder(folder, name, win32::NewEntry::file, GENERIC_WRITE, FILE_SHARE_READ);
    if (!log.file)
        win32::throw_error({"cannot write the log ", log.path}, GetLastError());
    return log;
}

LogFile replace_log_at(const std::wstring& path)
{
    const std::string shown = win32::narrow(path);

    // Under WOW64 a path in the system folder names the native one, which is reached only
    // through its alias: the alias is the root then. It, a drive's root and a share are the
    // folders opened by name; a user can make none of them a link.
    std::wstring root;
    std::wstring rest;
    const std::wstring native = win32::native_wide_path(shown);
    const bool in_system_folder = native != path;
    if (in_system_folder) {
        root = win32::widen(win32::system_views().native_alias);
        rest = native.substr(root.size());
    } else if (const auto length = root_length(path)) {
        root = path.substr(0, *length);
        rest = path.substr(*length);
    } else {
        cannot_write(shown, "it is not a path on a drive or a share");
    }
    const std::vector<std::wstring> parts = components(rest);
    if (parts.empty())
        cannot_write(shown, "it names no file");

    win32::UniqueHandle folder = win32::open_exact(win32::exact_path(win32::narrow(root)), to_go_through,
                                                   FILE_FLAG_BACKUP_SEMANTICS);
    if (!folder)
        cannot_write(shown, win32::error_text(GetLastError()));
    // The redirector would still take what is opened relative to that handle to SysWOW64.
    std::optional<NativeFileSystemView> native_view;
    if (in_system_folder)
        native_view.emplace();
    // Messages name the folders as the path did, System32 and all.
    std::wstring folder_path = path.substr(0, path.size() - rest.size());
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        CheckedEntry next = open_checked(folder.get(), folder_path, parts[i], to_go_through, win32::share_all);
        folder_path = win32::child_path(folder_path, parts[i]);
        switch (next.shape) {
        case Shape::plain_folder:
            folder = std::move(next.handle);
            break;
        case Shape::link:
            cannot_write(shown, win32::narrow(folder_path) + " is a link, and no log is written through one");
        case Shape::plain_file:
            cannot_write(shown, win32::narrow(folder_path) + " is not a folder");
        case Shape::missing:
            cannot_write(shown, win32::error_text(ERROR_PATH_NOT_FOUND));
        }
    }
    return replace_log_in(folder.get(), folder_path, parts.back());
}

}  // namespace vexmoor::app
