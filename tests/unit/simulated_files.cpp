// The simulated PC's file system: its tree, what tests set up in it, and what the run reads of it.
#include "tests/unit/simulated_pc_internal.h"

#include <algorithm>
#include <functional>

#include "platform/owners.h"
#include "platform/paths.h"
#include "platform/run_error.h"

namespace vexmoor::test {

using namespace sim;

// Keeps the simulated drive as a tree of nodes under drive_, which the set-up calls grow and flag
// and the run's calls read or cut. Paths are resolved by find, which steps through junctions and
// links; entries are made by add, which inserts them in listing order. A set-up call that needs an
// entry and cannot find it throws std::logic_error, so a mistaken test stops, while refusals the
// run is meant to meet are RunError. Flags on the nodes, and removal hooks kept by lower-case
// path, decide later what list_folder and remove_file do.
SimulatedPc::Node* SimulatedPc::find(const std::string& path, bool follow_last, int depth)
{
    // A chain of links this long can only be a loop.
    if (depth > 32)
        return nullptr;
    const auto parts = split_path(path);
    if (parts.empty() || !same_name(parts.front(), "C:"))
        return nullptr;
    Node* node = drive_.get();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // A link is resolved here only when a further part must be looked up in it. With C:\J a
        // junction to C:\T, finding C:\J\x looks for x in C:\T, while finding C:\J ends the loop
        // with the junction itself in hand.
        if (node->kind == EntryKind::junction || node->kind == EntryKind::link)
            node = find(node->target, true, depth + 1);
        if (node == nullptr || node->kind != EntryKind::folder)
            return nullptr;
        const auto at = child_at(*node, parts[i]);
        if (at == node->children.size())
            return nullptr;
        node = node->children[at].get();
    }
    // Callers that act on the entry itself pass false and get the link; the others get its target,
    // or null where that is missing.
    if (follow_last && (node->kind == EntryKind::junction || node->kind == EntryKind::link))
        node = find(node->target, true, depth + 1);
    return node;
}

// Walks down from the drive, making each missing parent as a folder, and returns the node at path.
// An entry already there is returned as it stands: kind and target apply only to a node made here.
SimulatedPc::Node* SimulatedPc::add(const std::string& path, EntryKind kind, const std::string& target)
{
    const auto parts = split_path(path);
    if (parts.size() < 2 || !same_name(parts.front(), "C:"))
        throw std::logic_error("the simulated PC has only drive C: " + path);
    std::string sofar = parts.front();
    Node* folder = drive_.get();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        auto at = child_at(*folder, parts[i]);
        if (at == folder->children.size()) {
            auto node = std::make_shared<Node>();
            node->name = parts[i];
            node->kind = last ? kind : EntryKind::folder;
            node->target = last ? target : std::string();
            node->index = next_index_++;
            insert_listed(folder->children, node);
            // The insertion goes by name order, not to the end, so the index has to be looked up
            // again.
            at = child_at(*folder, parts[i]);
        }
        Node* node = folder->children[at].get();
        if (last)
            return node;
        sofar += "\\" + parts[i];
        // Looked up by path and not taken from node, so that a parent which is a junction or link
        // leads on to its target and the new entry is made there.
        folder = find(sofar, true);
        if (folder == nullptr || folder->kind != EntryKind::folder)
            throw std::logic_error("not a folder in the simulated PC: " + sofar);
    }
    return folder;
}

SimulatedPc::Node& SimulatedPc::folder_at(const std::string& path)
{
    Node* node = find(path, true);
    if (node == nullptr || node->kind != EntryKind::folder)
        throw std::logic_error("no such folder in the simulated PC: " + path);
    return *node;
}

void SimulatedPc::add_folder(const std::string& path)
{
    add(path, EntryKind::folder, {});
}

void SimulatedPc::add_file(const std::string& path)
{
    add(path, EntryKind::file, {});
}

void SimulatedPc::add_file(const std::string& path, std::uint64_t bytes)
{
    add(path, EntryKind::file, {})->size = bytes;
}

void SimulatedPc::add_junction(const std::string& path, const std::string& target)
{
    add(path, EntryKind::junction, target);
}

void SimulatedPc::add_link(const std::string& path, const std::string& target)
{
    add(path, EntryKind::link, target);
}

void SimulatedPc::cannot_list(const std::string& folder)
{
    add_folder(folder);
    folder_at(folder).unlistable = true;
}

void SimulatedPc::cannot_remove(const std::string& path)
{
    Node* node = find(path, false);
    if (node == nullptr)
        throw std::logic_error("no such path in the simulated PC: " + path);
    node->unremovable = true;
}

void SimulatedPc::set_owner(const std::string& path, std::string sid)
{
    Node* node = find(path, false);
    if (node == nullptr)
        throw std::logic_error("no such path in the simulated PC: " + path);
    node->owner = std::move(sid);
}

std::string SimulatedPc::owner_of(const std::string& path)
{
    Node* node = find(path, false);
    return node == nullptr ? std::string() : node->owner;
}

void SimulatedPc::hold_open(const std::string& path)
{
    Node* node = find(path, false);
    if (node == nullptr || node->kind != EntryKind::file)
        throw std::logic_error("no such file in the simulated PC: " + path);
    node->held_open = true;
}

void SimulatedPc::set_read_only(const std::string& path)
{
    Node* node = find(path, false);
    if (node == nullptr || node->kind != EntryKind::file)
        throw std::logic_error("no such file in the simulated PC: " + path);
    // Set on the shared file record, not on the node, so every hard link to the file becomes
    // read-only with it.
    node->file->read_only = true;
}

bool SimulatedPc::is_held_open(const std::string& path)
{
    const Node* node = find(path, false);
    return node != nullptr && node->held_open;
}

void SimulatedPc::let_go(const std::string& path)
{
    Node* node = find(path, false);
    if (node == nullptr || node->kind != EntryKind::file)
        throw std::logic_error("no such file in the simulated PC: " + path);
    node->held_open = false;
}

void SimulatedPc::lock_range(const std::string& path)
{
    Node* node = find(path, false);
    if (node == nullptr || node->kind != EntryKind::file)
        throw std::logic_error("no such file in the simulated PC: " + path);
    node->range_locked = true;
}

bool SimulatedPc::is_range_locked(const std::string& path)
{
    const Node* node = find(path, false);
    return node != nullptr && node->range_locked;
}

// Makes a new entry and points it at the existing file's record, so what is kept there is common
// to both names. Index and size sit on each node and have to be copied. The count in names goes up
// here and down in remove_file.
void SimulatedPc::add_hard_link(const std::string& path, const std::string& existing)
{
    Node* file = find(existing, false);
    if (file == nullptr || file->kind != EntryKind::file)
        throw std::logic_error("no such file in the simulated PC: " + existing);
    Node* link = add(path, EntryKind::file, {});
    link->file = file->file;
    link->index = file->index;
    link->size = file->size;
    ++link->file->names;
}

// Hangs the node itself under its new parent, so its children, flags and index go with it. The
// destination's folder must exist already, and both ends are checked before the tree changes, so a
// refused move leaves it as it was.
void SimulatedPc::move(const std::string& from, const std::string& to)
{
    Node* parent = find(parent_of(from), true);
    const auto at = parent == nullptr ? 0 : child_at(*parent, file_name_of(from));
    if (parent == nullptr || at == parent->children.size())
        throw std::logic_error("no such path in the simulated PC: " + from);
    Node& destination = folder_at(parent_of(to));
    // The lookup ignores case, so a rename within a folder that changes only the case of the name
    // is refused too.
    if (child_at(destination, file_name_of(to)) != destination.children.size())
        throw std::logic_error("something stands at " + to + " in the simulated PC");
    auto node = parent->children[at];
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(at));
    node->name = file_name_of(to);
    insert_listed(destination.children, std::move(node));
}

void SimulatedPc::when_removing(const std::string& path, std::function<void(SimulatedPc&)> action)
{
    removal_hooks_.emplace(lower(path), std::move(action));
}

// Runs at most one hook per call, so two set on the same path need two removals.
void SimulatedPc::before_removing(const std::string& path)
{
    const auto hook = removal_hooks_.find(lower(path));
    if (hook == removal_hooks_.end())
        return;
    // Taken out of the map before it runs: the action may remove the same path or set a new hook,
    // and must not meet itself again.
    auto action = std::move(hook->second);
    removal_hooks_.erase(hook);
    action(*this);
}

void SimulatedPc::cannot_take_ownership(const std::string& path)
{
    unownable_.insert(lower(path));
}

void SimulatedPc::cannot_create(const std::string& path)
{
    uncreatable_paths_.insert(lower(path));
}

void SimulatedPc::set_listing_order(const std::string& folder, const std::vector<std::string>& names)
{
    auto& children = folder_at(folder).children;
    std::stable_sort(children.begin(), children.end(), [&](const auto& a, const auto& b) {
        // A name's rank is its position in names; those not given share the rank names.size(),
        // where the stable sort keeps their present order. For children a, b, c and names {c} the
        // ranks are 1, 1, 0, giving c, a, b.
        auto rank = [&](const std::string& name) {
            const auto at = std::find_if(names.begin(), names.end(), [&](const auto& n) { return same_name(n, name); });
            return at - names.begin();
        };
        return rank(a->name) < rank(b->name);
    });
}

// Builds each path from folder as the caller spelled it. A link at folder itself is followed,
// unlike those below it, and a missing folder yields an empty list.
std::vector<std::string> SimulatedPc::paths_under(const std::string& folder)
{
    std::vector<std::string> paths;
    std::function<void(const Node&, const std::string&)> collect = [&](const Node& node, const std::string& prefix) {
        for (const auto& child : node.children) {
            const auto path = prefix + "\\" + child->name;
            paths.push_back(path);
            if (child->kind == EntryKind::folder)
                collect(*child, path);
        }
    };
    if (Node* node = find(folder, true); node != nullptr && node->kind == EntryKind::folder)
        collect(*node, folder);
    return paths;
}

bool SimulatedPc::exists(const std::string& path)
{
    return find(path, true) != nullptr;
}

bool SimulatedPc::is_file(const std::string& path)
{
    // A link in the file's place is no file, whatever it leads to.
    const Node* node = find(path, false);
    return node != nullptr && node->kind == EntryKind::file;
}

std::vector<FolderEntry> SimulatedPc::list_folder(const std::string& path)
{
    const Node* node = find(path, true);
    if (node == nullptr || node->kind != EntryKind::folder)
        throw RunError("FindFirstFileW " + path + ": The system cannot find the path specified.");
    if (node->unlistable)
        throw RunError("FindFirstFileW " + path + ": Access is denied.");
    std::vector<FolderEntry> entries;
    for (const auto& child : node->children)
        entries.push_back({child->name, child->kind});
    return entries;
}

std::optional<FolderId> SimulatedPc::folder_id(const std::string& path)
{
    const Node* node = find(path, true);
    if (node == nullptr || node->kind != EntryKind::folder)
        return std::nullopt;
    // The first half is the same for all folders, so the index alone tells them apart; it stays
    // with the node through a move.
    return FolderId{0x5EED, node->index};
}

void SimulatedPc::remove_file(const std::string& path)
{
    // Comes before the lookup because the hook's action may move, replace or remove the entry;
    // what is found afterwards decides the outcome.
    before_removing(path);
    Node* parent = find(parent_of(path), true);
    const auto at = parent == nullptr ? 0 : child_at(*parent, file_name_of(path));
    if (parent == nullptr || at == parent->children.size())
        throw RunError("DeleteFileW " + path + ": The system cannot find the file specified.");
    const Node& node = *parent->children[at];
    if (node.held_open)
        throw RunError("DeleteFileW " + path + ": The process cannot access the file because it is being used by another process.");
    if (node.kind != EntryKind::file || node.unremovable || node.file->read_only)
        throw RunError("DeleteFileW " + path + ": Access is denied.");
    // Has to come before the erase, which may destroy the node this reference names.
    --node.file->names;
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(at));
    journal_.push_back("remove " + path);
}

}  // namespace vexmoor::test
