#include "app/program_data/leftover_sweep.h"

#include <array>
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

// Which parts the notes of the folders swept named.
using Noted = std::array<bool, 2>;

void sweep_folder(HANDLE root, const win32::Listed& listed, const std::wstring& path,
                  const std::function<bool(const LeftoverFolder&)>& may_go, Noted& noted)
{
    // Asking for DELETE fails while a running instance holds the folder. Held without delete
    // sharing, it cannot be renamed or swapped for a link; without write sharing, nobody who has
    // it open for writing (to make it a mount point, say) lets this through, and nobody can
    // open it so meanwhile.
    const auto folder =
        win32::open_in_folder(root, listed.name, DELETE | READ_CONTROL | held_access, FILE_SHARE_READ);
    if (!folder)
        return;
    const auto facts = win32::facts_of(folder.get());
    const auto shape = facts ? checked_shape(listed, *facts) : std::nullopt;
    if (!shape)
        return;
    const std::string shown = win32::narrow(path);
    LeftoverFolder seen{win32::narrow(listed.name), *shape, win32::owner_of(folder.get()).value_or(""), {}};
    std::vector<win32::Listed> inside;
    if (seen.shape == Shape::plain_folder) {
        try {
            inside = win32::list_open_folder(folder.get(), shown);
        } catch (const RunError&) {
            return;
        }
        for (const auto& entry : inside)
            seen.entries.push_back({win32::narrow(entry.name), shape_of(entry.attributes)});
    }
    if (!may_go(seen))
        return;
    for (const auto& entry : seen.entries) {
        if (const auto what = noted_in(entry.name))
            noted[static_cast<std::size_t>(*what)] = true;
    }
    try {
        // The notes, then the installer copies, by the names the listing gave, opened in this
        // folder as themselves: the notes go even where a copy an installer runs from stays.
        for (const bool notes : {true, false}) {
            for (const auto& entry : inside) {
                if (noted_in(win32::narrow(entry.name)).has_value() != notes)
                    continue;
                const auto file = win32::open_in_folder(folder.get(), entry.name, DELETE | FILE_READ_ATTRIBUTES);
                const auto file_facts = file ? win32::facts_of(file.get()) : std::nullopt;
                if (!file_facts || checked_shape(entry, *file_facts) != Shape::plain_file)
                    return;
                win32::delete_through(shown + "\\" + win32::narrow(entry.name), file.get());
            }
        }
        // Only an empty folder can go, so the installer's handle is closed by now.
        win32::delete_through(shown, folder.get());
    } catch (const RunError&) {
        // In use, or refused: it stays for a later sweep.
    }
}

}  // namespace

std::vector<Made> sweep_leftover_resource_folders(HANDLE root, const std::wstring& path,
                                                  const std::function<bool(const LeftoverFolder&)>& may_go)
{
    std::vector<win32::Listed> entries;
    try {
        entries = win32::list_open_folder(root, win32::narrow(path));
    } catch (const RunError&) {
        return {};
    }
    Noted noted{};
    for (const auto& entry : entries) {
        if (is_resource_folder_name(win32::narrow(entry.name)))
            sweep_folder(root, entry, win32::child_path(path, entry.name), may_go, noted);
    }
    Made parts[2];
    std::size_t count = 0;
    for (const Made what : {Made::legacy_folder, Made::legacy_file}) {
        if (noted[static_cast<std::size_t>(what)])
            parts[count++] = what;
    }
    return std::vector<Made>(parts, parts + count);
}

}  // namespace vexmoor::app
