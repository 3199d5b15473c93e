// The simulated PC's file system: what the run changes in it, through handles as Windows would.
#include "tests/unit/simulated_pc_internal.h"

#include <algorithm>
#include <functional>
#include <map>

#include "platform/owners.h"
#include "platform/paths.h"
#include "platform/run_error.h"

namespace vexmoor::test {

using namespace sim;

// A folder the run holds open: it stays this folder wherever it is moved. A subfolder is opened
// only when it is a plain folder whose owner the run's own rule lets in; no link is followed.
class SimulatedHeldFolder : public HeldFolder {
public:
    // The node is shared and not looked up by path, so it lives on even when it is taken out of
    // the tree. The path is the text the folder was opened by: a move does not update it, and
    // messages and the journal use it. The PC is held by reference and must outlive this object.
    SimulatedHeldFolder(SimulatedPc& pc, std::shared_ptr<SimulatedPc::Node> node, std::string path)
        : pc_(pc), node_(std::move(node)), path_(std::move(path))
    {
    }

    FolderId id() override { return {0x5EED, node_->index}; }

    std::vector<FolderEntry> entries() override
    {
        if (node_->unlistable)
            throw RunError("cannot list folder " + path_ + ": Access is denied.");
        std::vector<FolderEntry> entries;
        for (const auto& child : node_->children)
            entries.push_back({child->name, child->kind});
        return entries;
    }

    std::unique_ptr<HeldFolder> open_subfolder(const std::string& name,
                                               const std::function<bool(const std::string&)>& may_enter) override
    {
        // child_at gives a child's position, or children.size() when there is none. The callers in
        // this file test for that before they index.
        const auto at = child_at(*node_, name);
        if (at == node_->children.size())
            return nullptr;
        auto child = node_->children[at];
        // A link is an entry of another kind, so it fails here before its owner is asked about.
        // The caller gets the same null for a missing folder, a link and a refused owner.
        if (child->kind != EntryKind::folder || !may_enter(child->owner))
            return nullptr;
        return std::make_unique<SimulatedHeldFolder>(pc_, child, path_ + "\\" + child->name);
    }

    Removal remove_file(const std::string& name) override
    {
        return pc_.remove_child(*node_, path_ + "\\" + name, name, true);
    }

private:
    SimulatedPc& pc_;
    std::shared_ptr<SimulatedPc::Node> node_;
    std::string path_;
};

// The folder that holds path, reached through plain folders only; nothing when a link, a file
// or nothing stands on the way.
SimulatedPc::Node* SimulatedPc::plain_folder_of(const std::string& path)
{
    const auto parts = split_path(path);
    if (parts.size() < 2 || !same_name(parts.front(), "C:"))
        return nullptr;
    Node* folder = drive_.get();
    // Stops one short of the last part, the file's own name. C:\a\b.txt splits into C:, a and
    // b.txt, so the loop enters a alone; for C:\b.txt it does not run and the drive itself is the
    // answer.
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        const auto at = child_at(*folder, parts[i]);
        if (at == folder->children.size() || folder->children[at]->kind != EntryKind::folder)
            return nullptr;
        folder = folder->children[at].get();
    }
    return folder;
}

// The plain file name in folder, removed as a handle on it would remove it.
Removal SimulatedPc::remove_child(Node& folder, const std::string& path, const std::string& name, bool clear_read_only)
{
    // A test's hook may swap or remove the file here, so the position is looked up afterwards. One
    // taken earlier could point at another child or past the end.
    before_removing(path);
    const auto at = child_at(folder, name);
    if (at == folder.children.size() || folder.children[at]->kind != EntryKind::file)
        return Removal::passed_by;
    Node& file = *folder.children[at];
    // Through one of several names, the attribute is the other names' too: it stays.
    if (file.file->read_only && clear_read_only && file.file->names == 1) {
        // Done before the checks below, so a file that is held open comes back as not_removed with
        // its attribute already cleared, and the journal shows it.
        file.file->read_only = false;
        journal_.push_back("clear read-only " + path);
    }
    if (file.unremovable || file.held_open || file.file->read_only)
        return Removal::not_removed;
    // The count is shared by all hard links of the file. It goes down before the erase, which may
    // destroy the node that file refers to.
    --file.file->names;
    folder.children.erase(folder.children.begin() + static_cast<std::ptrdiff_t>(at));
    journal_.push_back("remove " + path);
    return Removal::removed;
}

bool SimulatedPc::remove_plain_file(const std::string& path)
{
    Node* folder = plain_folder_of(path);
    if (folder == nullptr)
        return false;
    // Passes false, so a read-only file is refused here, where remove_users_file clears the
    // attribute. The result becomes true for removed, false when no plain file stands there and a
    // RunError for a refusal.
    switch (remove_child(*folder, path, file_name_of(path), false)) {
    case Removal::removed:
        return true;
    case Removal::passed_by:
        return false;
    case Removal::not_removed:
        break;
    }
    throw RunError("cannot remove " + path + ": Access is denied.");
}

Removal SimulatedPc::remove_users_file(const std::string& path)
{
    Node* folder = plain_folder_of(path);
    return folder == nullptr ? Removal::passed_by : remove_child(*folder, path, file_name_of(path), true);
}

std::unique_ptr<HeldFolder> SimulatedPc::hold_folder(const std::string& path)
{
    Node* node = find(path, false);
    if (node == nullptr || node->kind != EntryKind::folder)
        return nullptr;
    return std::make_unique<SimulatedHeldFolder>(*this, node->shared_from_this(), path);
}

bool SimulatedPc::is_plain_file(const std::string& path)
{
    Node* folder = plain_folder_of(path);
    if (folder == nullptr)
        return false;
    const auto at = child_at(*folder, file_name_of(path));
    return at != folder->children.size() && folder->children[at]->kind == EntryKind::file;
}

CopyInstaller copies_into(SimulatedPc& pc, const std::string& folder)
{
    // Captures the PC by reference, so it must outlive the returned function, and the folder by
    // value. An empty optional tells the caller that this installer was passed by.
    return [&pc, folder](const std::string& installer, const std::string& name) -> std::optional<std::string> {
        // One that cannot be opened (held sharing nothing) or held whole (a range of it locked)
        // is passed by as well.
        if (!pc.is_file(installer) || !is_trusted_owner_for_run(pc.owner_of(installer), pc.account_sid()) ||
            pc.is_held_open(installer) || pc.is_range_locked(installer))
            return std::nullopt;
        const std::string copy = join_path(folder, name);
        pc.add_file(copy);
        pc.journal().push_back("copy " + installer + " to " + copy);
        return copy;
    };
}

void SimulatedPc::create_new(const std::string& path, EntryKind kind)
{
    const std::string call = kind == EntryKind::file ? "CreateFileW " : "CreateDirectoryW ";
    // The order of the checks settles which error a test sees: a missing parent, then a name
    // already taken by an entry of whatever kind, then a path set to be refused.
    Node* parent = find(parent_of(path), true);
    if (parent == nullptr || parent->kind != EntryKind::folder)
        throw RunError(call + path + ": The system cannot find the path specified.");
    if (child_at(*parent, file_name_of(path)) != parent->children.size())
        throw RunError(call + path + ": Cannot create a file when that file already exists.");
    if (uncreatable_paths_.contains(lower(path)))
        throw RunError(call + path + ": Access is denied.");
    add(path, kind, {});
    journal_.push_back((kind == EntryKind::file ? "create file " : "create folder ") + path);
}

void SimulatedPc::create_empty_file(const std::string& path)
{
    create_new(path, EntryKind::file);
}

void SimulatedPc::create_folder(const std::string& path)
{
    create_new(path, EntryKind::folder);
}

void SimulatedPc::remove_empty_folder(const std::string& path)
{
    Node* parent = find(parent_of(path), true);
    // The 0 is a filler for a missing parent: the condition below tests parent first, so it is not
    // used as a position.
    const auto at = parent == nullptr ? 0 : child_at(*parent, file_name_of(path));
    if (parent == nullptr || at == parent->children.size())
        throw RunError("RemoveDirectoryW " + path + ": The system cannot find the file specified.");
    const Node& node = *parent->children[at];
    if (node.kind != EntryKind::folder)
        throw RunError("RemoveDirectoryW " + path + ": The directory name is invalid.");
    if (!node.children.empty())
        throw RunError("RemoveDirectoryW " + path + ": The directory is not empty.");
    if (node.unremovable)
        throw RunError("RemoveDirectoryW " + path + ": Access is denied.");
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(at));
    journal_.push_back("remove folder " + path);
}

void SimulatedPc::remove_node(Node& parent, const std::string& path, std::size_t child)
{
    Node& node = *parent.children[child];
    // Like rd /s: everything that can go goes, links without their targets; what cannot stays.
    bool stays = node.unremovable;
    if (node.kind == EntryKind::folder) {
        // Backwards, as a removed child erases itself from this vector. Going forwards, removing
        // the first of three would move the second into its place, and the walk would skip it.
        for (std::size_t i = node.children.size(); i-- > 0;) {
            try {
                // A child that cannot go throws. Catching it here gives its siblings their turn,
                // and stays then makes this folder throw in turn, up to the top.
                remove_node(node, path + "\\" + node.children[i]->name, i);
            } catch (const RunError&) {
                stays = true;
            }
        }
    }
    if (stays)
        throw RunError("RemoveDirectoryW " + path + ": Access is denied.");
    parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(child));
}

void SimulatedPc::remove_tree(const std::string& path)
{
    journal_.push_back("remove tree " + path);
    Node* parent = find(parent_of(path), true);
    const auto at = parent == nullptr ? 0 : child_at(*parent, file_name_of(path));
    if (parent == nullptr || at == parent->children.size())
        throw RunError("RemoveDirectoryW " + path + ": The system cannot find the file specified.");
    remove_node(*parent, path, at);
}

void SimulatedPc::remove_counted(Node& parent, const std::string& path, std::size_t child, TreeRemoval& removal)
{
    before_removing(path);
    Node& node = *parent.children[child];
    bool stays = false;
    if (node.kind == EntryKind::folder) {
        for (std::size_t i = node.children.size(); i-- > 0;) {
            // If the list grows during the call, something below stayed. This folder then stays as
            // well but is not listed itself: the list names what could not go, not the folders
            // around it.
            const auto before = removal.not_removed.size();
            remove_counted(node, path + "\\" + node.children[i]->name, i, removal);
            stays = stays || removal.not_removed.size() != before;
        }
    }
    if (stays)
        return;
    // The file record is read for folders too, so a folder's node needs one. A read-only file of
    // one name goes, and one of several names stays.
    if (node.unremovable || node.held_open || (node.file->read_only && node.file->names > 1)) {
        removal.not_removed.push_back(path);
        return;
    }
    // A file of 10 bytes with two names frees nothing when the first goes, 2 to 1, and 10 when the
    // second does, 1 to 0. The kind is tested first, which leaves a folder's count alone.
    if (node.kind == EntryKind::file && --node.file->names == 0)
        removal.bytes_freed += node.size;
    parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(child));
    journal_.push_back("remove " + path);
}

TreeRemoval SimulatedPc::remove_tree_counted(const std::string& path)
{
    journal_.push_back("remove tree " + path);
    TreeRemoval removal;
    Node* parent = find(parent_of(path), true);
    const auto at = parent == nullptr ? 0 : child_at(*parent, file_name_of(path));
    // A path that is not there gives an empty result, where remove_tree throws.
    if (parent != nullptr && at < parent->children.size())
        remove_counted(*parent, path, at, removal);
    // Deepest first, as the walk meets them; the tests read them in listing order.
    std::reverse(removal.not_removed.begin(), removal.not_removed.end());
    return removal;
}

std::uint64_t SimulatedPc::freeable_size(const std::vector<std::string>& folders)
{
    // Each file's names found below the folders, by the file they name.
    std::map<const Node::File*, std::pair<std::uint64_t, int>> found;
    for (const auto& path : folders) {
        const Node* top = find(path, false);
        if (top == nullptr || top->kind != EntryKind::folder)
            continue;
        std::vector<const Node*> pending{top};
        while (!pending.empty()) {
            const Node* node = pending.back();
            pending.pop_back();
            for (const auto& child : node->children) {
                if (child->kind == EntryKind::file) {
                    // The first name met creates the entry with both numbers at zero. The size is
                    // set and not added, so further names of the file raise the count alone.
                    auto& [size, names] = found[child->file.get()];
                    size = child->size;
                    ++names;
                } else if (child->kind == EntryKind::folder) {
                    pending.push_back(child.get());
                }
            }
        }
    }
    std::uint64_t total = 0;
    for (const auto& [file, size_and_names] : found) {
        // Removing some of a file's names frees nothing. With 10 bytes and two names, one found
        // gives 1 against 2 and adds 0; both found give 2 against 2 and add 10, once.
        if (size_and_names.second >= file->names)
            total += size_and_names.first;
    }
    return total;
}

void SimulatedPc::take_ownership(const std::string& path)
{
    // Written before the checks, so the journal holds the attempt even when it throws. The node's
    // owner is not changed.
    journal_.push_back("take ownership " + path);
    if (find(path, false) == nullptr)
        throw RunError("CreateFileW " + path + ": The system cannot find the file specified.");
    if (unownable_.contains(lower(path)))
        throw RunError("SetSecurityInfo " + path + ": Access is denied.");
}

}  // namespace vexmoor::test
