#include "platform/walk.h"

#include <set>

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
