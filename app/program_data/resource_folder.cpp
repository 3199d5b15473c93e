#include "app/program_data/resource_folder.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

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

// The installers are copied and compared a piece at a time: what the program holds of them stays
// the same whatever their size.
constexpr DWORD piece_size = 64 * 1024;

// The next piece of file: a whole one but at its end, where it is shorter (empty past the end).
// Nothing, with the thread's last error set, when the file cannot be read.
std::optional<DWORD> read_piece(HANDLE file, char* piece)
{
    DWORD total = 0;
    while (total < piece_size) {
        DWORD count = 0;
        if (!ReadFile(file, piece + total, piece_size - total, &count, nullptr))
            return std::nullopt;
        if (count == 0)
            break;
        total += count;
    }
    return total;
}

// Whether what is open on file is a plain file, not a link or a folder.
bool is_plain_file(HANDLE file)
{
    const auto facts = win32::facts_of(file);
    return facts && !win32::is_directory(facts->attributes) && !win32::is_reparse_point(facts->attributes);
}

// Whether copy, opened with GENERIC_READ, is a plain file that holds what the installer open on
// source holds from its start. A copy that cannot be read holds something else.
bool holds_the_same(HANDLE source, const std::string& installer, const win32::UniqueHandle& copy)
{
    if (!copy || !is_plain_file(copy.get()))
        return false;
    LARGE_INTEGER source_size{};
    LARGE_INTEGER copy_size{};
    if (!GetFileSizeEx(source, &source_size) || !GetFileSizeEx(copy.get(), &copy_size) ||
        source_size.QuadPart != copy_size.QuadPart)
        return false;
    std::vector<char> source_piece(piece_size);
    std::vector<char> copy_piece(piece_size);
    for (;;) {
        const auto source_count = read_piece(source, source_piece.data());
        if (!source_count)
            fail("Could not read " + installer, GetLastError());
        const auto copy_count = read_piece(copy.get(), copy_piece.data());
        if (copy_count != source_count ||
            !std::equal(source_piece.begin(), source_piece.begin() + *source_count, copy_piece.begin()))
            return false;
        if (*source_count < piece_size)
            return true;
    }
}

// The installer open on source, from its start, into copy.
void copy_pieces(HANDLE source, const std::string& installer, HANDLE copy, const std::string& shown)
{
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(source, start, nullptr, FILE_BEGIN))
        fail("Could not read " + installer, GetLastError());
    std::vector<char> piece(piece_size);
    for (;;) {
        const auto count = read_piece(source, piece.data());
        if (!count)
            fail("Could not read " + installer, GetLastError());
        for (DWORD at = 0; at < *count;) {
            DWORD written = 0;
            if (!WriteFile(copy, piece.data() + at, *count - at, &written, nullptr) || written == 0)
                fail("Could not write " + shown, GetLastError());
            at += written;
        }
        if (*count < piece_size)
            return;
    }
}

// Whether the file open on file gives its first piece, read from its start again after.
bool readable(HANDLE file)
{
    std::vector<char> piece(piece_size);
    const LARGE_INTEGER start{};
    return read_piece(file, piece.data()) && SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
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
    // Users can read an installer, and so hold it open sharing nothing, lock its bytes or take an
    // oplock on it: one that cannot be opened or read is passed by, as a link is, and the next one
    // tried.
    const auto source = win32::open_exact(win32::exact_path(installer), GENERIC_READ | READ_CONTROL, win32::as_itself);
    if (!source || !is_plain_file(source.get()) || !owner_trusted(source.get()) || !readable(source.get()))
        return std::nullopt;

    if (folder_.empty())
        make();
    // Inside the folder everything goes through the held handle, never by path.
    const std::wstring wide_name = win32::widen(name);
    const std::string shown = win32::narrow(win32::child_path(folder_, wide_name));
    if (holds_the_same(source.get(), installer, win32::open_in_folder(held_.get(), wide_name, GENERIC_READ)))
        return shown;
    if (const auto last = win32::open_in_folder(held_.get(), wide_name, DELETE | FILE_READ_ATTRIBUTES)) {
        win32::delete_through(shown, last.get());
    }
    const auto file =
        win32::create_in_folder(held_.get(), wide_name, win32::NewEntry::file, GENERIC_WRITE | DELETE, 0, nullptr);
    if (!file)
        fail("Could not create " + shown, GetLastError());
    try {
        copy_pieces(source.get(), installer, file.get(), shown);
    } catch (const RunError&) {
        // Half a copy is no installer: it goes, and the next run copies it whole.
        try {
            win32::delete_through(shown, file.get());
        } catch (const RunError&) {
        }
        throw;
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
