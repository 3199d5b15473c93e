#include "app/program_data/resource_folder.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "app/program_data/leftover_sweep.h"
#include "app/program_data/private_folders.h"
#include "platform/owners.h"
#include "platform/piece_copy.h"
#include "platform/run_error.h"
#include "platform/win32/account.h"
#include "platform/win32/entries.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "removal/edge_installers.h"

namespace vexmoor::app {
namespace {

[[noreturn]] void fail(const std::string& what, DWORD code)
{
    win32::throw_error({what}, code);
}

// Reads from where the file open on file stands.
auto reads_of(HANDLE file)
{
    return [file](char* piece, std::size_t size) -> std::optional<std::size_t> {
        DWORD count = 0;
        if (!ReadFile(file, piece, static_cast<DWORD>(std::min<std::size_t>(size, piece_size)), &count, nullptr))
            return std::nullopt;
        return count;
    };
}

// Whether what is open on file is a plain file, not a link or a folder.
bool is_plain_file(HANDLE file)
{
    const auto facts = win32::facts_of(file);
    return facts && !win32::is_directory(facts->attributes) && !win32::is_reparse_point(facts->attributes);
}

bool rewound(HANDLE file)
{
    const LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != FALSE;
}

// Whether copy, opened with GENERIC_READ, is a plain file that holds what the installer open on
// source holds, both read from their start.
Comparison compare_with(HANDLE source, const win32::UniqueHandle& copy)
{
    if (!rewound(source))
        return Comparison::source_unreadable;
    if (!copy || !is_plain_file(copy.get()))
        return Comparison::different;
    LARGE_INTEGER source_size{};
    LARGE_INTEGER copy_size{};
    if (!GetFileSizeEx(source, &source_size))
        return Comparison::source_unreadable;
    if (!GetFileSizeEx(copy.get(), &copy_size) || source_size.QuadPart != copy_size.QuadPart)
        return Comparison::different;
    return compare_pieces(reads_of(source), reads_of(copy.get()));
}

// The installer open on source, from its start, into copy (shown by its path): false when the
// source cannot be read to its end. Throws RunError when the copy cannot be written.
bool copy_whole(HANDLE source, HANDLE copy, const std::string& shown)
{
    if (!rewound(source))
        return false;
    return copy_pieces(reads_of(source), [copy, &shown](const char* piece, std::size_t size) {
        for (std::size_t at = 0; at < size;) {
            DWORD written = 0;
            if (!WriteFile(copy, piece + at, static_cast<DWORD>(size - at), &written, nullptr) || written == 0)
                fail("Could not write " + shown, GetLastError());
            at += written;
        }
    });
}

// A shared lock over every byte of the file open on file, had at once or not at all, for as long
// as this lives: while it stands nobody can lock a range of the file, which no read then passes,
// nor write to it.
class WholeFileLock {
public:
    explicit WholeFileLock(HANDLE file) : file_(file)
    {
        locked_ = LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole_) != FALSE;
    }
    ~WholeFileLock()
    {
        if (locked_)
            UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &whole_);
    }
    WholeFileLock(const WholeFileLock&) = delete;
    WholeFileLock& operator=(const WholeFileLock&) = delete;

    explicit operator bool() const { return locked_; }

private:
    HANDLE file_;
    OVERLAPPED whole_{};
    bool locked_ = false;
};

// Whether the file open on file (with READ_CONTROL) is owned by an account no standard user can
// act as, or by this program's own: what runs elevated from the copy was put there by Windows,
// an administrator or this run.
bool owner_trusted(HANDLE file)
{
    return is_trusted_owner_for_run(win32::owner_of(file).value_or(""), win32::account_sid());
}

}  // namespace

void ResourceFolder::make()
{
    const std::wstring root_path = program_data();
    const auto root = open_folder(root_path);
    const std::wstring name = L"Vexmoor-" + new_guid();
    const std::wstring folder = win32::child_path(root_path, name);
    held_ = create_private_folder(root.get(), name);
    if (!held_)
        fail("Could not create the folder " + win32::narrow(folder), GetLastError());
    folder_ = folder;
}

std::optional<std::string> ResourceFolder::copy_in(const std::string& installer, const std::string& name)
{
    // Users can read an installer, and so hold it open sharing nothing, take an oplock on it or
    // lock a range of its bytes: one that cannot be opened, held whole or read to its end is
    // passed by, as a link is, and the next one tried.
    const auto source = win32::open_exact(win32::exact_path(installer), GENERIC_READ | READ_CONTROL, win32::as_itself);
    if (!source || !is_plain_file(source.get()) || !owner_trusted(source.get()))
        return std::nullopt;
    const WholeFileLock held_whole(source.get());
    if (!held_whole)
        return std::nullopt;

    if (folder_.empty())
        make();
    // Inside the folder everything goes through the held handle, never by path.
    const std::wstring wide_name = win32::widen(name);
    const std::string shown = win32::narrow(win32::child_path(folder_, wide_name));
    switch (compare_with(source.get(), win32::open_in_folder(held_.get(), wide_name, GENERIC_READ))) {
    case Comparison::same:
        return shown;
    case Comparison::source_unreadable:
        return std::nullopt;
    case Comparison::different:
        break;
    }
    if (const auto last = win32::open_in_folder(held_.get(), wide_name, DELETE | FILE_READ_ATTRIBUTES)) {
        win32::delete_through(shown, last.get());
    }
    const auto file =
        win32::create_in_folder(held_.get(), wide_name, win32::NewEntry::file, GENERIC_WRITE | DELETE, 0, nullptr);
    if (!file)
        fail("Could not create " + shown, GetLastError());
    // Half a copy is no installer: it goes, whatever stopped it, and the next one is copied whole.
    const auto discard = [&] {
        try {
            win32::delete_through(shown, file.get());
        } catch (const RunError&) {
        }
    };
    bool whole = false;
    try {
        whole = copy_whole(source.get(), file.get(), shown);
    } catch (const RunError&) {
        discard();
        throw;
    }
    if (!whole) {
        discard();
        return std::nullopt;
    }
    return shown;
}

std::vector<Made> ResourceFolder::take_left_by_ended_runs()
{
    // Here rather than at start-up, which stays as fast as it can be.
    try {
        const std::wstring root_path = program_data();
        return sweep_leftover_resource_folders(open_folder(root_path).get(), root_path, may_sweep_);
    } catch (const RunError&) {
        return {};
    }
}

void ResourceFolder::note(Made what)
{
    try {
        if (folder_.empty())
            make();
    } catch (const RunError&) {
        return;
    }
    // One there already is the same note.
    win32::create_in_folder(held_.get(), win32::widen(note_name(what)), win32::NewEntry::file, FILE_READ_ATTRIBUTES,
                            win32::share_all);
}

void ResourceFolder::forget(Made what)
{
    if (folder_.empty())
        return;
    const char* name = note_name(what);
    if (const auto own = win32::open_in_folder(held_.get(), win32::widen(name), DELETE | FILE_READ_ATTRIBUTES)) {
        try {
            win32::delete_through(name, own.get());
        } catch (const RunError&) {
        }
    }
}

void ResourceFolder::remove()
{
    if (folder_.empty())
        return;
    // The copies, then the folder, through the held folder's handle. One an installer still runs
    // from cannot go now, nor then the folder: both stay, private to administrators, for the
    // sweep of a later run, which removes them through handles as well.
    const std::string shown = win32::narrow(folder_);
    for (const char* name : {browser_installer_name, webview_installer_name}) {
        const auto copy = win32::open_in_folder(held_.get(), win32::widen(name), DELETE | FILE_READ_ATTRIBUTES);
        if (!copy)
            continue;
        try {
            win32::delete_through(name, copy.get());
        } catch (const RunError&) {
        }
    }
    try {
        win32::delete_through(shown, held_.get());
    } catch (const RunError&) {
    }
    held_.reset();
    folder_.clear();
}

}  // namespace vexmoor::app
