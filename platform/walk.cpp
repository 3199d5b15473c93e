#include "platform/walk.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "platform/owners.h"
#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/text.h"

namespace vexmoor {

void walk_tree(System& system, const std::string& top, const std::function<void(const WalkedFolder&)>& visit)
{
    std::set<FolderId> seen;
    // Depth first without recursion: a deep tree cannot exhaust the stack.
    std::vector<std::string> pending{top};
    while (!pending.empty()) {
        const std::string path = std::move(pending.back());
        pending.pop_back();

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
        visit(folder);
        pending.insert(pending.end(), enter.rbegin(), enter.rend());
    }
}

namespace {

// A subfolder waiting for its turn, with the held folder it is to be opened in.
struct PendingFolder {
    std::shared_ptr<HeldFolder> parent;  // none for the top
    std::string name;
    std::string path;
    int depth;  // levels below the top
};

// The held walks' one way through a tree: depth first without recursion, a pending subfolder
// keeping its parent held; entered only where may_enter says so of its owner.
void walk_held(std::shared_ptr<HeldFolder> top, const std::string& path,
               const std::function<bool(const std::string&)>& may_enter, const std::optional<WalkBounds>& bounds,
               std::set<FolderId>& seen, const std::function<void(HeldFolder&, const WalkedFolder&)>& visit)
{
    std::size_t listed = 0;
    std::vector<PendingFolder> pending{{nullptr, {}, path, 0}};
    while (!pending.empty()) {
        PendingFolder next = std::move(pending.back());
        pending.pop_back();

        std::shared_ptr<HeldFolder> folder = next.parent ? next.parent->open_subfolder(next.name, may_enter) : top;
        if (!folder || !seen.insert(folder->id()).second)
            continue;
        std::vector<FolderEntry> entries;
        try {
            entries = folder->entries();
        } catch (const RunError&) {
            continue;
        }
        listed += entries.size();
        if (bounds && listed > bounds->entries)
            return;

        WalkedFolder listing{next.path, {}, {}};
        std::vector<PendingFolder> enter;
        for (auto& entry : entries) {
            if (entry.kind == EntryKind::file) {
                listing.files.push_back(std::move(entry.name));
                continue;
            }
            if (entry.kind == EntryKind::folder && (!bounds || next.depth < bounds->depth))
                enter.push_back({folder, entry.name, join_path(next.path, entry.name), next.depth + 1});
            listing.folders.push_back(std::move(entry.name));
        }
        visit(*folder, listing);
        pending.insert(pending.end(), std::make_move_iterator(enter.rbegin()), std::make_move_iterator(enter.rend()));
    }
}

}  // namespace

void walk_held_tree(System& system, const std::string& top,
                    const std::function<void(HeldFolder& folder, const WalkedFolder& listing)>& visit)
{
    std::set<FolderId> seen;
    const std::string run_account = system.account_sid();
    const auto may_enter = [&](const std::string& owner) { return is_trusted_owner_for_run(owner, run_account); };
    walk_held(system.hold_folder(top), top, may_enter, std::nullopt, seen, visit);
}

void walk_held_within(std::shared_ptr<HeldFolder> top, const std::string& path, const WalkBounds& bounds,
                      std::set<FolderId>& seen,
                      const std::function<void(HeldFolder& folder, const WalkedFolder& listing)>& visit)
{
    walk_held(std::move(top), path, [](const std::string&) { return true; }, bounds, seen, visit);
}

std::shared_ptr<HeldFolder> hold_below(std::shared_ptr<HeldFolder> folder, const std::vector<std::string>& steps)
{
    for (const auto& step : steps) {
        if (!folder)
            return nullptr;
        std::vector<FolderEntry> entries;
        try {
            entries = folder->entries();
        } catch (const RunError&) {
            return nullptr;
        }
        // By the name as listed: Windows matches names letter case aside ("users" for "Users").
        const auto listed = std::ranges::find_if(
            entries, [&](const FolderEntry& entry) { return same_ignoring_ascii_case(entry.name, step); });
        if (listed == entries.end())
            return nullptr;
        folder = folder->open_subfolder(listed->name, [](const std::string&) { return true; });
    }
    return folder;
}

std::shared_ptr<HeldFolder> hold_from_root(System& system, const std::string& path)
{
    // "C:": the root "C:", then a and b.
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\')
        return nullptr;
    std::vector<std::string> steps;
    for (std::size_t at = 3; at < path.size();) {
        const auto end = std::min(path.find('\\', at), path.size());
        steps.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return hold_below(system.hold_folder(path.substr(0, 3)), steps);
}

std::vector<ScannedEntry> scan_folder(System& system, const std::string& folder)
{
    std::vector<ScannedEntry> scanned;
    for (auto& entry : system.list_folder(folder)) {
        auto path = join_path(folder, entry.name);
        scanned.push_back({std::move(entry.name), std::move(path)});
    }
    return scanned;
}

}  // namespace vexmoor
