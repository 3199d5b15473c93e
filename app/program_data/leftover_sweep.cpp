#include "app/program_data/leftover_sweep.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/program_data/private_folders.h"
#include "platform/run_error.h"
#include "platform/win32/entries.h"
#include "platform/win32/files.h"
#include "platform/win32/unicode.h"

namespace vexmoor::app {
namespace {

// What an entry is, from its folder's listing and from a handle opened on it as itself; nothing
// when they disagree. A link is one when either says so: Wine opens what a link leads to, and
// only its listing shows the link.
std::optional<Shape> checked_shape(const win32::Listed& listed, const win32::Facts& facts)
{
    const Shape by_listing = shape_of(listed.attributes);
    const Shape by_handle = shape_of(facts.attributes);
    if (by_listing == Shape::link || by_handle == Shape::link)
        return Shape::link;
    if (by_listing != by_handle || !win32::may_be_same_entry(listed.id, facts.id))
        return std::nullopt;  // it changed after the listing
    return by_handle;
}

// A leftover folder, held, and what it and its listing show.
struct HeldLeftover {
    win32::UniqueHandle folder;
    std::string shown;
    LeftoverFolder seen;
    std::vector<win32::Listed> inside;
};

// The folder listed in root, held: nothing when a running instance holds it, or what it is
// changed after the listing.
std::optional<HeldLeftover> hold_leftover(HANDLE root, const win32::Listed& listed, const std::wstring& path)
{
    // Asking for DELETE fails while a running instance holds the folder. Held without delete
    // sharing, it cannot be renamed or swapped for a link; without write sharing, nobody who has
    // it open for writing (to make it a mount point, say) lets this through, and nobody can
    // open it so meanwhile.
    HeldLeftover held;
    held.folder = win32::open_in_folder(root, listed.name, DELETE | READ_CONTROL | held_access, FILE_SHARE_READ);
    if (!held.folder)
        return std::nullopt;
    const auto facts = win32::facts_of(held.folder.get());
    const auto shape = facts ? checked_shape(listed, *facts) : std::nullopt;
    if (!shape)
        return std::nullopt;
    held.shown = win32::narrow(path);
    held.seen = {win32::narrow(listed.name), *shape, win32::owner_of(held.folder.get()).value_or(""), {}};
    if (held.seen.shape == Shape::plain_folder) {
        try {
            held.inside = win32::list_open_folder(held.folder.get(), held.shown);
        } catch (const RunError&) {
            return std::nullopt;
        }
        for (const auto& entry : held.inside)
            held.seen.entries.push_back({win32::narrow(entry.name), shape_of(entry.attributes)});
    }
    return held;
}

// Deletes the entry of held as its listing named it, opened in the folder as itself and checked
// to be a plain file. Throws RunError when it cannot; false, with nothing done, for anything else
// there now.
bool delete_plain_file_in(const HeldLeftover& held, const win32::Listed& entry)
{
    const auto file = win32::open_in_folder(held.folder.get(), entry.name, DELETE | FILE_READ_ATTRIBUTES);
    const auto file_facts = file ? win32::facts_of(file.get()) : std::nullopt;
    if (!file_facts || checked_shape(entry, *file_facts) != Shape::plain_file)
        return false;
    win32::delete_through(held.shown + "\\" + win32::narrow(entry.name), file.get());
    return true;
}

void sweep_folder(HANDLE root, const win32::Listed& listed, const std::wstring& path,
                  const std::function<bool(const LeftoverFolder&)>& may_go)
{
    const auto held = hold_leftover(root, listed, path);
    if (!held || !may_go(held->seen))
        return;
    try {
        // The installer copies, by the names the listing gave, opened in this folder as themselves.
        for (const auto& entry : held->inside) {
            if (!delete_plain_file_in(*held, entry))
                return;
        }
        // Only an empty folder can go, so the installer's handle is closed by now.
        win32::delete_through(held->shown, held->folder.get());
    } catch (const RunError&) {
        // In use, or refused: it stays for a later sweep.
    }
}

// Each of root's entries named as a resource folder, held, that left_by_us agrees with.
void for_each_left_by_us(HANDLE root, const std::wstring& path,
                         const std::function<bool(const LeftoverFolder&)>& left_by_us,
                         const std::function<void(const HeldLeftover&)>& act)
{
    std::vector<win32::Listed> entries;
    try {
        entries = win32::list_open_folder(root, win32::narrow(path));
    } catch (const RunError&) {
        return;
    }
    for (const auto& entry : entries) {
        if (!is_resource_folder_name(win32::narrow(entry.name)))
            continue;
        const auto held = hold_leftover(root, entry, win32::child_path(path, entry.name));
        if (held && left_by_us(held->seen))
            act(*held);
    }
}

}  // namespace

void sweep_leftover_resource_folders(HANDLE root, const std::wstring& path,
                                     const std::function<bool(const LeftoverFolder&)>& may_go)
{
    std::vector<win32::Listed> entries;
    try {
        entries = win32::list_open_folder(root, win32::narrow(path));
    } catch (const RunError&) {
        return;
    }
    for (const auto& entry : entries) {
        if (is_resource_folder_name(win32::narrow(entry.name)))
            sweep_folder(root, entry, win32::child_path(path, entry.name), may_go);
    }
}

std::vector<Made> notes_left(HANDLE root, const std::wstring& path,
                             const std::function<bool(const LeftoverFolder&)>& left_by_us)
{
    std::vector<Made> noted;
    for_each_left_by_us(root, path, left_by_us, [&](const HeldLeftover& held) {
        for (const auto& entry : held.seen.entries) {
            const auto what = noted_in(entry.name);
            if (what && std::find(noted.begin(), noted.end(), *what) == noted.end())
                noted.push_back(*what);
        }
    });
    return noted;
}

void forget_notes_left(HANDLE root, const std::wstring& path, Made what,
                       const std::function<bool(const LeftoverFolder&)>& left_by_us)
{
    for_each_left_by_us(root, path, left_by_us, [&](const HeldLeftover& held) {
        for (const auto& entry : held.inside) {
            if (noted_in(win32::narrow(entry.name)) != what)
                continue;
            try {
                delete_plain_file_in(held, entry);
            } catch (const RunError&) {
                // It stays, and the next run does what it says once more: what it names is gone.
            }
        }
    });
}

}  // namespace vexmoor::app
