#include "app/program_data/resource_folder.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/program_data/leftover_sweep.h"
#include "app/program_data/private_folders.h"
#include "platform/owners.h"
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
    throw RunError(what + ": " + win32::error_text(code));
}

// Everything the file holds, from its start.
std::string read_whole(HANDLE file, const std::string& shown)
{
    std::string bytes;
    std::string chunk(64 * 1024, '\0');
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr))
            fail("Could not read " + shown, GetLastError());
        if (count == 0)
            return bytes;
        bytes.append(chunk.data(), count);
    }
}

// Whether what is open on file is a plain file, not a link or a folder.
bool is_plain_file(HANDLE file)
{
    const auto facts = win32::facts_of(file);
    return facts && !win32::is_directory(facts->attributes) && !win32::is_reparse_point(facts->attributes);
}

// What the plain file open on file holds. Nothing, with the thread's last error set, when it
// could not be opened or a link or a folder stands there.
std::optional<std::string> plain_file_bytes(const win32::UniqueHandle& file, const std::string& shown)
{
    if (!file)
        return std::nullopt;
    if (!is_plain_file(file.get())) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return std::nullopt;
    }
    return read_whole(file.get(), shown);
}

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
    // Here rather than at start-up, which stays as fast as it can be.
    sweep_leftover_resource_folders(root.get(), root_path);
    const std::wstring name = L"Vexmoor-" + new_guid();
    const std::wstring folder = win32::child_path(root_path, name);
    held_ = create_private_folder(root.get(), name);
    if (!held_)
        fail("Could not create the folder " + win32::narrow(folder), GetLastError());
    folder_ = folder;
}

std::optional<std::string> ResourceFolder::copy_in(const std::string& installer, const std::string& name)
{
    // Users can read an installer, and so hold it open sharing nothing or take an oplock on it:
    // one that cannot be opened or read is passed by, as a link is, and the next one tried.
    const auto source = win32::open_exact(win32::exact_path(installer), GENERIC_READ | READ_CONTROL, win32::as_itself);
    if (!source || !is_plain_file(source.get()) || !owner_trusted(source.get()))
        return std::nullopt;
    std::string bytes;
    try {
        bytes = read_whole(source.get(), installer);
    } catch (const RunError&) {
        return std::nullopt;
    }

    if (folder_.empty())
        make();
    // Inside the folder everything goes through the held handle, never by path.
    const std::wstring wide_name = win32::widen(name);
    const std::string shown = win32::narrow(win32::child_path(folder_, wide_name));
    try {
        if (plain_file_bytes(win32::open_in_folder(held_.get(), wide_name, GENERIC_READ), shown) == bytes)
            return shown;
    } catch (const RunError&) {
        // Unreadable: written anew below, or the write says why not.
    }
    if (const auto last = win32::open_in_folder(held_.get(), wide_name, DELETE | FILE_READ_ATTRIBUTES)) {
        win32::delete_through(shown, last.get());
    }
    const auto file = win32::create_in_folder(held_.get(), wide_name, win32::NewEntry::file, GENERIC_WRITE, 0, nullptr);
    if (!file)
        fail("Could not create " + shown, GetLastError());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data() + at, chunk, &written, nullptr) || written == 0)
            fail("Could not write " + shown, GetLastError());
        at += written;
    }
    return shown;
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
