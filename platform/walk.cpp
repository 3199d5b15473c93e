/*
 * Turns folder listings from the System into visitor calls for a whole tree, or into a flat list
 * for one folder. Both walks run the same loop over a stack of pending folders: pop one, drop it
 * if its id was seen, list it, call the visitor, then push the subfolders to enter. The first walk
 * reaches each folder by path, the second through its parent's held handle.
 */
#include "platform/walk.h"

#include <memory>
#include <set>

#include "platform/owners.h"
#include "platform/paths.h"
#include "platform/run_error.h"

namespace vexmoor {

void walk_tree(System& system, const std::string& top, const std::function<void(const WalkedFolder&)>& visit)
{
    std::set<FolderId> seen;
    // Depth first without recursion: a deep tree cannot exhaust the stack.
    std::vector<std::string> pending{top};
    while (!pending.empty()) {
        const std::string path = std::move(pending.back());
        pending.pop_back();

        // A folder without an id is still walked, just not checked for repeats.
        if (const auto id = system.folder_id(path); id && !seen.insert(*id).second)
            continue;
        std::vector<FolderEntry> entries;
        try {
            entries = system.list_folder(path);
        } catch (const RunError&) {
            continue;
        }

        WalkedFolder folder{path, {}, {}};
        std::vector<std::string> enter;
        for (auto& entry : entries) {
            if (entry.kind == EntryKind::file) {
                folder.files.push_back(std::move(entry.name));
                continue;
            }
            if (entry.kind != EntryKind::link)
                enter.push_back(join_path(path, entry.name));
            folder.folders.push_back(std::move(entry.name));
        }
        // Outside the try, so an exception from the visitor ends the walk.
        visit(folder);
        // Reversed because the back is popped first: for a, b, c the stack gets c, b, a, and a's
        // whole tree is done before b.
        pending.insert(pending.end(), enter.rbegin(), enter.rend());
    }
}

namespace {

// A subfolder waiting for its turn, with the held folder it is to be opened in.
struct PendingFolder {
    // Shared by the siblings, so the parent stays held until the last of them has had its turn.
    std::shared_ptr<HeldFolder> parent;  // none for the top
    std::string name;
    std::string path;
};

}  // namespace

void walk_held_tree(System& system, const std::string& top,
                    const std::function<void(HeldFolder& folder, const WalkedFolder& listing)>& visit)
{
    std::set<FolderId> seen;
    const std::string run_account = system.account_sid();
    const auto may_enter = [&](const std::string& owner) { return is_trusted_owner_for_run(owner, run_account); };
    // Depth first without recursion, as walk_tree; a pending subfolder keeps its parent held.
    std::vector<PendingFolder> pending{{nullptr, {}, top}};
    while (!pending.empty()) {
        const PendingFolder next = std::move(pending.back());
        pending.pop_back();

        // The owner test applies to subfolders; top is opened by path without it.
        std::shared_ptr<HeldFolder> folder =
            next.parent ? next.parent->open_subfolder(next.name, may_enter) : system.hold_folder(next.path);
        if (!folder || !seen.insert(folder->id()).second)
            continue;
        std::vector<FolderEntry> entries;
        try {
            entries = folder->entries();
        } catch (const RunError&) {
            continue;
        }

        WalkedFolder listing{next.path, {}, {}};
        std::vector<PendingFolder> enter;
        for (auto& entry : entries) {
            if (entry.kind == EntryKind::file) {
                listing.files.push_back(std::move(entry.name));
                continue;
            }
            // Stricter than walk_tree: a junction is listed for the visitor but not entered.
            if (entry.kind == EntryKind::folder)
                enter.push_back({folder, entry.name, join_path(next.path, entry.name)});
            listing.folders.push_back(std::move(entry.name));
        }
        visit(*folder, listing);
        pending.insert(pending.end(), std::make_move_iterator(enter.rbegin()), std::make_move_iterator(enter.rend()));
    }
}

std::vector<ScannedEntry> scan_folder(System& system, const std::string& folder)
{
    std::vector<ScannedEntry> scanned;
    for (auto& entry : system.list_folder(folder)) {
        // Built before the name is moved from; within the braces below, the move would come first.
        auto path = join_path(folder, entry.name);
        scanned.push_back({std::move(entry.name), std::move(path)});
    }
    return scanned;
}

}  // namespace vexmoor
