// Walking a folder tree over the System seam.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/system.h"

namespace vexmoor {

struct WalkedFolder {
    std::string path;
    std::vector<std::string> folders;  // subfolders, links to folders included
    std::vector<std::string> files;
};

// Visits top, then the tree below each of its subfolders in turn, depth first, in listing
// order. Each folder's listing is read in full before its visit; its subfolders are entered
// only after the visit returns, so one removed meanwhile is not visited. Unreadable folders
// (top included) are skipped. Junctions are entered, other links are not, and no folder is
// visited twice, so a junction loop ends.
void walk_tree(System& system, const std::string& top, const std::function<void(const WalkedFolder&)>& visit);

// For a tree that users write into (the task folder): as walk_tree, but each folder is held open
// through a checked handle while it is visited, and the visitor acts through that handle; each
// subfolder is opened relative to its held parent when its turn comes, so nothing swapped in on
// the way is followed. No link is entered, a junction included: Windows makes none there, and a
// junction a user re-points keeps the owner it had. A subfolder is entered only when its owner,
// read through the handle it is held by, is SYSTEM, Administrators, TrustedInstaller or the
// account the run runs as: a folder a standard user made is theirs, and so is all it holds.
void walk_held_tree(System& system, const std::string& top,
                    const std::function<void(HeldFolder& folder, const WalkedFolder& listing)>& visit);

// How far a walk through a tree users write may go, so that nothing planted there stalls it.
struct WalkBounds {
    int depth;            // levels of subfolders entered below the top
    std::size_t entries;  // entries listed below the top in all; the walk ends at the first past it
};

// For trees that users write and that the run walks for what they hold alone (their shortcuts):
// as walk_held_tree from a folder held already, but a plain subfolder is entered whoever owns it,
// within bounds, and no folder in seen is visited (each one visited goes into it), so that trees
// that share folders, or one reached again under another name, are walked once between them.
void walk_held_within(std::shared_ptr<HeldFolder> top, const std::string& path, const WalkBounds& bounds,
                      std::set<FolderId>& seen,
                      const std::function<void(HeldFolder& folder, const WalkedFolder& listing)>& visit);

// The plain folder at path, each of its parts held from the drive's root down and opened as
// itself relative to the one before, whoever owns it: nothing a user links in on the way is
// followed. Nothing when a part is missing, no plain folder, or cannot be listed or opened.
std::shared_ptr<HeldFolder> hold_from_root(System& system, const std::string& path);

// The plain subfolder steps below folder, as hold_from_root reaches each part.
std::shared_ptr<HeldFolder> hold_below(std::shared_ptr<HeldFolder> folder, const std::vector<std::string>& steps);

// An entry of one folder with its full path.
struct ScannedEntry {
    std::string name;
    std::string path;
};

// Throws when the folder cannot be listed.
std::vector<ScannedEntry> scan_folder(System& system, const std::string& folder);

}  // namespace vexmoor
