#include "tests/unit/simulated_pc.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "platform/owners.h"
#include "platform/paths.h"
#include "platform/run_error.h"

namespace vexmoor::test {

struct SimulatedPc::Node : std::enable_shared_from_this<SimulatedPc::Node> {
    std::string name;
    EntryKind kind = EntryKind::folder;
    std::string target;  // junctions and links
    std::uint64_t index = 0;
    std::string owner = "S-1-5-32-544";
    bool unlistable = false;
    bool unremovable = false;
    bool held_open = false;
    // What all of a file's names share: hard links are one file under several names.
    struct File {
        bool read_only = false;
        int names = 1;
    };
    std::shared_ptr<File> file = std::make_shared<File>();
    std::uint64_t size = 0;
    std::vector<std::shared_ptr<Node>> children;
};

struct SimulatedPc::UserKey {
    std::vector<std::string> values;
    std::set<std::string> unreadable;   // lower case
    std::set<std::string> undeletable;  // lower case
};

namespace {

constexpr const char* marker_path = R"(C:\Program Files (x86)\Microsoft\Edge\Application\pwahelper.exe)";
constexpr const char* updater_path = R"(C:\Program Files (x86)\Microsoft\EdgeUpdate\MicrosoftEdgeUpdate.exe)";
constexpr const char* webview_path = R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application)";
constexpr const char* legacy_edge_path = R"(C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\MicrosoftEdge.exe)";

std::string lower(std::string text)
{
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool same_name(const std::string& a, const std::string& b)
{
    return lower(a) == lower(b);
}

std::vector<std::string> split_path(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

std::string parent_of(const std::string& path)
{
    const auto parts = split_path(path);
    std::string parent;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        parent.append(i == 0 ? "" : "\\").append(parts[i]);
    return parent;
}

std::string file_name_of(const std::string& path)
{
    const auto parts = split_path(path);
    return parts.empty() ? std::string() : parts.back();
}

std::size_t child_at(const SimulatedPc::Node& folder, const std::string& name)
{
    for (std::size_t i = 0; i < folder.children.size(); ++i) {
        if (same_name(folder.children[i]->name, name))
            return i;
    }
    return folder.children.size();
}

// NTFS keeps a folder's names in order of their upper-case forms, and lists them so; Wine sorts
// its listings the same way. Order of creation shows nowhere.
bool listed_before(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto upper = [](char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
        return upper(x) < upper(y);
    });
}

// Where a new entry goes among a folder's children.
void insert_listed(std::vector<std::shared_ptr<SimulatedPc::Node>>& children, std::shared_ptr<SimulatedPc::Node> node)
{
    const auto at = std::find_if(children.begin(), children.end(),
                                 [&](const auto& child) { return listed_before(node->name, child->name); });
    children.insert(at, std::move(node));
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Windows-1252 bytes 0x80..0x9F; the five holes pass through as C1 controls, as Windows does.
constexpr char32_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void append_utf8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

const char* stream_name(Stream stream)
{
    switch (stream) {
    case Stream::inherit:
        return "inherit";
    case Stream::discard:
        return "discard";
    case Stream::capture:
        return "capture";
    }
    return "?";
}

std::string describe(const ProcessRequest& request)
{
    if (request.argv.empty())
        return "cmd /c " + request.shell_line;
    std::string text = file_name_of(request.argv.front());
    for (std::size_t i = 1; i < request.argv.size(); ++i)
        text += " " + request.argv[i];
    return text;
}

}  // namespace

void PrintTo(const Child& child, std::ostream* os)
{
    *os << "{";
    if (child.argv.empty()) {
        *os << "shell: " << child.shell_line;
    } else {
        *os << "argv:";
        for (const auto& argument : child.argv)
            *os << " [" << argument << "]";
    }
    *os << (child.hidden ? ", hidden" : ", default start-up") << (child.wait ? ", waited" : ", not waited")
        << ", out " << stream_name(child.out) << ", err " << stream_name(child.err) << ", at " << child.time << " s";
    if (child.wait_limit_seconds != 0)
        *os << ", waited at most " << child.wait_limit_seconds << " s";
    *os << "}";
}

// A Run key held open by the run.
class SimulatedUserKey : public OpenKey {
public:
    SimulatedUserKey(SimulatedPc& pc, SimulatedPc::UserKey& key) : pc_(pc), key_(key) { ++pc_.open_user_keys_; }
    ~SimulatedUserKey() override { --pc_.open_user_keys_; }
    SimulatedUserKey(const SimulatedUserKey&) = delete;
    SimulatedUserKey& operator=(const SimulatedUserKey&) = delete;

    std::uint32_t value_count() override { return static_cast<std::uint32_t>(key_.values.size()); }

    std::string value_name(std::uint32_t index) override
    {
        if (index >= key_.values.size())
            throw RunError("RegEnumValueW: No more data is available.");
        const auto& name = key_.values[index];
        if (key_.unreadable.contains(lower(name)))
            throw RunError("RegEnumValueW " + name + ": Access is denied.");
        return name;
    }

    void delete_value(const std::string& name) override
    {
        const auto at = std::find_if(key_.values.begin(), key_.values.end(),
                                     [&](const std::string& value) { return same_name(value, name); });
        if (at == key_.values.end())
            throw RunError("RegDeleteValueW " + name + ": The system cannot find the file specified.");
        if (key_.undeletable.contains(lower(name)))
            throw RunError("RegDeleteValueW " + name + ": Access is denied.");
        key_.values.erase(at);
        pc_.journal_.push_back("delete value " + name);
    }

private:
    SimulatedPc& pc_;
    SimulatedPc::UserKey& key_;
};

// A folder the run holds open: it stays this folder wherever it is moved. A subfolder is opened
// only when it is a plain folder whose owner the run's own rule lets in; no link is followed.
class SimulatedHeldFolder : public HeldFolder {
public:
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
        const auto at = child_at(*node_, name);
        if (at == node_->children.size())
            return nullptr;
        auto child = node_->children[at];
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

SimulatedPc::SimulatedPc() : drive_(std::make_shared<Node>())
{
    drive_->name = "C:";
    drive_->index = next_index_++;
    add_file(test_world_marker);
    // An empty Windows: the folders every PC has, Edge nowhere.
    add_folder(system_folder());
    add_folder(R"(C:\Windows\System32\Tasks)");
    add_folder(R"(C:\Windows\SystemApps)");
    add_folder(R"(C:\Users\Alice\Desktop)");
    add_folder(R"(C:\Users\Public\Desktop)");
    set_environment("USERNAME", "Alice");
    set_environment("ComSpec", R"(C:\Windows\system32\cmd.exe)");
    set_environment("SystemRoot", R"(C:\Windows)");
}

SimulatedPc::~SimulatedPc() = default;

// --- File system ---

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
        if (node->kind == EntryKind::junction || node->kind == EntryKind::link)
            node = find(node->target, true, depth + 1);
        if (node == nullptr || node->kind != EntryKind::folder)
            return nullptr;
        const auto at = child_at(*node, parts[i]);
        if (at == node->children.size())
            return nullptr;
        node = node->children[at].get();
    }
    if (follow_last && (node->kind == EntryKind::junction || node->kind == EntryKind::link))
        node = find(node->target, true, depth + 1);
    return node;
}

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
            at = child_at(*folder, parts[i]);
        }
        Node* node = folder->children[at].get();
        if (last)
            return node;
        sofar += "\\" + parts[i];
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

void SimulatedPc::move(const std::string& from, const std::string& to)
{
    Node* parent = find(parent_of(from), true);
    const auto at = parent == nullptr ? 0 : child_at(*parent, file_name_of(from));
    if (parent == nullptr || at == parent->children.size())
        throw std::logic_error("no such path in the simulated PC: " + from);
    Node& destination = folder_at(parent_of(to));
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

void SimulatedPc::before_removing(const std::string& path)
{
    const auto hook = removal_hooks_.find(lower(path));
    if (hook == removal_hooks_.end())
        return;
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
        auto rank = [&](const std::string& name) {
            const auto at = std::find_if(names.begin(), names.end(), [&](const auto& n) { return same_name(n, name); });
            return at - names.begin();
        };
        return rank(a->name) < rank(b->name);
    });
}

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
    return FolderId{0x5EED, node->index};
}

void SimulatedPc::remove_file(const std::string& path)
{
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
    --node.file->names;
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(at));
    journal_.push_back("remove " + path);
}

// The folder that holds path, reached through plain folders only; nothing when a link, a file
// or nothing stands on the way.
SimulatedPc::Node* SimulatedPc::plain_folder_of(const std::string& path)
{
    const auto parts = split_path(path);
    if (parts.size() < 2 || !same_name(parts.front(), "C:"))
        return nullptr;
    Node* folder = drive_.get();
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
    before_removing(path);
    const auto at = child_at(folder, name);
    if (at == folder.children.size() || folder.children[at]->kind != EntryKind::file)
        return Removal::passed_by;
    Node& file = *folder.children[at];
    // Through one of several names, the attribute is the other names' too: it stays.
    if (file.file->read_only && clear_read_only && file.file->names == 1) {
        file.file->read_only = false;
        journal_.push_back("clear read-only " + path);
    }
    if (file.unremovable || file.held_open || file.file->read_only)
        return Removal::not_removed;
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
    return [&pc, folder](const std::string& installer, const std::string& name) -> std::optional<std::string> {
        // One that cannot be opened or read (held sharing nothing) is passed by as well.
        if (!pc.is_file(installer) || !is_trusted_owner_for_run(pc.owner_of(installer), pc.account_sid()) ||
            pc.is_held_open(installer))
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
        for (std::size_t i = node.children.size(); i-- > 0;) {
            try {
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
            const auto before = removal.not_removed.size();
            remove_counted(node, path + "\\" + node.children[i]->name, i, removal);
            stays = stays || removal.not_removed.size() != before;
        }
    }
    if (stays)
        return;
    if (node.unremovable || node.held_open || (node.file->read_only && node.file->names > 1)) {
        removal.not_removed.push_back(path);
        return;
    }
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
        if (size_and_names.second >= file->names)
            total += size_and_names.first;
    }
    return total;
}

void SimulatedPc::take_ownership(const std::string& path)
{
    journal_.push_back("take ownership " + path);
    if (find(path, false) == nullptr)
        throw RunError("CreateFileW " + path + ": The system cannot find the file specified.");
    if (unownable_.contains(lower(path)))
        throw RunError("SetSecurityInfo " + path + ": Access is denied.");
}

// --- Registry ---

void SimulatedPc::add_machine_key(const std::string& subkey)
{
    std::string path;
    for (const auto& part : split_path(subkey)) {
        path.append(path.empty() ? "" : "\\").append(part);
        machine_keys_.emplace(lower(path), path);
    }
}

void SimulatedPc::cannot_delete_machine_key(const std::string& subkey)
{
    undeletable_keys_.insert(lower(subkey));
}

std::vector<std::string> SimulatedPc::machine_subkeys(const std::string& subkey)
{
    const std::string prefix = lower(subkey) + "\\";
    std::vector<std::string> names;
    for (const auto& [path, spelled] : machine_keys_) {
        if (path.starts_with(prefix) && path.find('\\', prefix.size()) == std::string::npos)
            names.push_back(spelled.substr(prefix.size()));
    }
    return names;
}

void SimulatedPc::delete_machine_key(const std::string& subkey)
{
    const auto key = lower(subkey);
    if (undeletable_keys_.contains(key) && machine_keys_.contains(key))
        throw RunError("RegDeleteKeyExW HKLM\\" + subkey + ": Access is denied.");
    std::erase_if(machine_keys_, [&](const auto& entry) {
        return entry.first == key || entry.first.starts_with(key + "\\");
    });
    std::erase_if(machine_values_, [&](const auto& entry) { return entry.first.starts_with(key + "\\"); });
    journal_.push_back("delete HKLM\\" + subkey);
}

bool SimulatedPc::has_machine_key(const std::string& subkey) const
{
    return machine_keys_.contains(lower(subkey));
}

void SimulatedPc::set_machine_value(const std::string& subkey, const std::string& name, const std::string& value)
{
    add_machine_key(subkey);
    machine_values_[lower(subkey) + "\\" + lower(name)] = value;
}

std::optional<std::string> SimulatedPc::machine_value(const std::string& subkey, const std::string& name)
{
    if (!has_machine_key(subkey))
        return std::nullopt;
    const auto at = machine_values_.find(lower(subkey) + "\\" + lower(name));
    if (at == machine_values_.end())
        return std::nullopt;
    return at->second;
}

void SimulatedPc::cannot_create_machine_key(const std::string& subkey)
{
    uncreatable_keys_.insert(lower(subkey));
}

void SimulatedPc::create_machine_key(const std::string& subkey)
{
    std::string path;
    for (const auto& part : split_path(subkey)) {
        path.append(path.empty() ? "" : "\\").append(lower(part));
        if (uncreatable_keys_.contains(path) && !machine_keys_.contains(path))
            throw RunError("RegCreateKeyExW HKLM\\" + subkey + ": Access is denied.");
    }
    add_machine_key(subkey);
    created_keys_.push_back(subkey);
    journal_.push_back("create HKLM\\" + subkey);
}

void SimulatedPc::add_user_key(const std::string& subkey, std::vector<std::string> value_names)
{
    auto key = std::make_unique<UserKey>();
    key->values = std::move(value_names);
    user_keys_[lower(subkey)] = std::move(key);
}

std::vector<std::string> SimulatedPc::user_values(const std::string& subkey) const
{
    const auto at = user_keys_.find(lower(subkey));
    if (at == user_keys_.end())
        throw std::logic_error("no such user key in the simulated PC: " + subkey);
    return at->second->values;
}

void SimulatedPc::cannot_read_value(const std::string& subkey, const std::string& name)
{
    user_keys_.at(lower(subkey))->unreadable.insert(lower(name));
}

void SimulatedPc::cannot_delete_value(const std::string& subkey, const std::string& name)
{
    user_keys_.at(lower(subkey))->undeletable.insert(lower(name));
}

namespace {

// Keys in HKEY_USERS share the store of HKEY_CURRENT_USER's, under their full path.
std::string hive_key_path(const std::string& hive, const std::string& subkey)
{
    return "HKEY_USERS\\" + hive + "\\" + subkey;
}

}  // namespace

void SimulatedPc::add_hive_key(const std::string& hive, const std::string& subkey, std::vector<std::string> value_names)
{
    add_user_key(hive_key_path(hive, subkey), std::move(value_names));
}

std::vector<std::string> SimulatedPc::hive_values(const std::string& hive, const std::string& subkey) const
{
    return user_values(hive_key_path(hive, subkey));
}

std::unique_ptr<OpenKey> SimulatedPc::open_hive_key(const std::string& hive, const std::string& subkey)
{
    journal_.push_back("open " + hive_key_path(hive, subkey));
    return open_user_key(hive_key_path(hive, subkey));
}

void SimulatedPc::cannot_open_key(const std::string& subkey, const std::string& hive)
{
    unopenable_keys_.insert(lower(hive.empty() ? subkey : hive_key_path(hive, subkey)));
}

std::unique_ptr<OpenKey> SimulatedPc::open_user_key(const std::string& subkey)
{
    if (unopenable_keys_.contains(lower(subkey)))
        throw RunError("cannot open registry key " +
                       (subkey.starts_with("HKEY_USERS\\") ? subkey : "HKEY_CURRENT_USER\\" + subkey) +
                       ": Access is denied.");
    const auto at = user_keys_.find(lower(subkey));
    if (at == user_keys_.end())
        return nullptr;
    return std::make_unique<SimulatedUserKey>(*this, *at->second);
}

// --- Environment and clock ---

void SimulatedPc::set_environment(const std::string& name, const std::string& value)
{
    environment_[lower(name)] = value;
}

void SimulatedPc::unset_environment(const std::string& name)
{
    environment_.erase(lower(name));
}

std::optional<std::string> SimulatedPc::environment(const std::string& name)
{
    const auto at = environment_.find(lower(name));
    if (at == environment_.end())
        return std::nullopt;
    return at->second;
}

void SimulatedPc::at(int time, std::function<void(SimulatedPc&)> action)
{
    if (time <= now_)
        action(*this);
    else
        events_.emplace(time, std::move(action));
}

void SimulatedPc::advance(int seconds)
{
    const int until = now_ + seconds;
    while (!events_.empty() && events_.begin()->first <= until) {
        auto event = events_.extract(events_.begin());
        now_ = event.key();
        event.mapped()(*this);
    }
    now_ = until;
}

void SimulatedPc::pause(int seconds)
{
    pauses_.push_back(seconds);
    journal_.push_back("pause " + std::to_string(seconds));
    advance(seconds);
}

// --- Processes ---

std::string SimulatedPc::system_folder()
{
    return R"(C:\Windows\System32)";
}

std::optional<std::string> SimulatedPc::decode_ansi(const std::string& bytes)
{
    if (undecodable_.contains(bytes))
        return std::nullopt;
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        append_utf8(text, byte >= 0x80 && byte < 0xA0 ? cp1252_high[byte - 0x80] : char32_t{byte});
    }
    return text;
}

void SimulatedPc::on_program(const std::string& file_name, ToolHandler handler)
{
    handlers_[lower(file_name)] = std::move(handler);
}

void SimulatedPc::on_shell(ToolHandler handler)
{
    shell_handler_ = std::move(handler);
}

void SimulatedPc::cannot_start(const std::string& file_name)
{
    on_program(file_name, [file_name](const ProcessRequest&, SimulatedPc&) -> ProcessResult {
        throw StartError("CreateProcessW " + file_name + ": The system cannot find the file specified.");
    });
}

std::vector<Child> SimulatedPc::children_of(const std::string& file_name) const
{
    std::vector<Child> found;
    for (const auto& child : children_) {
        const auto name = child.argv.empty() ? std::string("cmd.exe") : file_name_of(child.argv.front());
        if (same_name(name, file_name))
            found.push_back(child);
    }
    return found;
}

ProcessResult SimulatedPc::run(const ProcessRequest& request)
{
    children_.push_back({request.argv, request.shell_line, request.hidden, request.wait, request.out, request.err, now_,
                         request.wait_limit_seconds});
    journal_.push_back("run " + describe(request));

    ProcessResult result;
    if (request.argv.empty()) {
        result = shell_handler_ ? shell_handler_(request, *this) : default_tool(request);
    } else if (const auto at = handlers_.find(lower(file_name_of(request.argv.front()))); at != handlers_.end()) {
        result = at->second(request, *this);
    } else {
        result = default_tool(request);
    }
    // Only captured streams reach the run.
    if (request.out != Stream::capture)
        result.out.clear();
    if (request.err != Stream::capture)
        result.err.clear();
    if (!request.wait)
        result.exit_status = 0;
    return result;
}

ProcessResult SimulatedPc::default_tool(const ProcessRequest& request)
{
    const auto name = request.argv.empty() ? std::string("cmd.exe") : lower(file_name_of(request.argv.front()));
    static const std::set<std::string> known = {"cmd.exe",      "setup.exe",      "webview-setup.exe", "msiexec.exe",
                                                "reg.exe",      "sc.exe",         "schtasks.exe",
                                                "powershell.exe", "takeown.exe",  "icacls.exe"};
    if (!known.contains(name))
        throw StartError("CreateProcessW " + request.argv.front() + ": The system cannot find the file specified.");
    // Like the stand-ins on a real PC, nothing acts outside a simulated installation.
    if (!exists(test_world_marker))
        return {1, {}, {}};
    if (name == "cmd.exe")
        return run_shell_line(request);
    if (name == "setup.exe" || name == "webview-setup.exe")
        return run_installer(request);
    if (name == "msiexec.exe")
        return run_msiexec(request);
    if (name == "reg.exe")
        return run_reg(request);
    if (name == "sc.exe")
        return run_sc(request);
    if (name == "schtasks.exe")
        return run_schtasks(request);
    if (name == "powershell.exe")
        return run_powershell(request);
    return {0, {}, {}};  // takeown and icacls: granted
}

ProcessResult SimulatedPc::run_installer(const ProcessRequest& request)
{
    const std::vector<std::string> arguments(request.argv.begin() + 1, request.argv.end());
    const std::vector<std::string> browser = {"--uninstall", "--system-level", "--force-uninstall"};
    const std::vector<std::string> webview = {"--uninstall", "--msedgewebview", "--system-level", "--force-uninstall"};
    auto erase = [](const std::string& path) {
        return [path](SimulatedPc& pc) {
            Node* parent = pc.find(parent_of(path), true);
            if (parent == nullptr)
                return;
            const auto at = child_at(*parent, file_name_of(path));
            if (at < parent->children.size())
                parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(at));
        };
    };
    if (arguments == browser) {
        // The WebView's own installer does no browser work.
        if (same_name(file_name_of(request.argv.front()), webview_installer_name))
            return {67, {}, {}};
        if (installer.needs_legacy_edge_file && !exists(legacy_edge_path))
            return {93, {}, {}};
        if (installer.browser_gone_after)
            at(now_ + *installer.browser_gone_after, erase(marker_path));
        if (request.wait) {
            advance(installer.waited_seconds);
            if (installer.removes_updater)
                erase(updater_path)(*this);
        }
        return {0, {}, {}};
    }
    if (arguments == webview) {
        if (request.wait)
            advance(installer.waited_seconds);
        if (installer.removes_webview)
            erase(webview_path)(*this);
        return {0, {}, {}};
    }
    return {1, {}, {}};
}

ProcessResult SimulatedPc::run_msiexec(const ProcessRequest& request)
{
    constexpr const char* uninstall_key = R"(SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\)";
    const auto& argv = request.argv;
    // 1639: an invalid command line; 1605: no such product installed.
    if (argv.size() != 5 || argv[1] != "/x" || argv[3] != "/qn" || argv[4] != "/norestart")
        return {1639, {}, {}};
    const std::string record = uninstall_key + argv[2];
    if (machine_value(record, "WindowsInstaller") != "1")
        return {1605, {}, {}};
    // 1603: the installer it runs refused.
    if (installer.needs_legacy_edge_file && !exists(legacy_edge_path))
        return {1603, {}, {}};
    advance(installer.waited_seconds);
    if (installer.msi_removes_browser) {
        if (Node* parent = find(parent_of(marker_path), true)) {
            const auto at = child_at(*parent, file_name_of(marker_path));
            if (at < parent->children.size())
                parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    if (!installer.msi_leaves_record)
        delete_machine_key(record);
    return {0, {}, {}};
}

ProcessResult SimulatedPc::run_reg(const ProcessRequest& request)
{
    const auto& argv = request.argv;
    if (argv.size() != 4 || !same_name(argv[1], "delete") || !same_name(argv[3], "/f"))
        return {1, {}, "ERROR: Invalid syntax.\r\n"};
    const std::string prefix = "hklm\\";
    const auto key = lower(argv[2]);
    if (key.rfind(prefix, 0) != 0)
        return {1, {}, "ERROR: Invalid key name.\r\n"};
    const auto subkey = key.substr(prefix.size());
    const auto erased = std::erase_if(machine_keys_, [&](const auto& entry) {
        return entry.first == subkey || entry.first.starts_with(subkey + "\\");
    });
    std::erase_if(machine_values_, [&](const auto& entry) { return entry.first.starts_with(subkey + "\\"); });
    if (erased == 0)
        return {1, {}, "ERROR: The system was unable to find the specified registry key or value.\r\n"};
    return {0, "The operation completed successfully.\r\n", {}};
}

namespace {

// The service manager keeps each service under its key, and deletes the key with the service.
std::string service_key(const std::string& name)
{
    return R"(SYSTEM\CurrentControlSet\Services\)" + name;
}

}  // namespace

void SimulatedPc::add_service(const std::string& name)
{
    services_.push_back(name);
    add_machine_key(service_key(name));
}

bool SimulatedPc::has_service(const std::string& name) const
{
    return std::any_of(services_.begin(), services_.end(), [&](const auto& s) { return same_name(s, name); });
}

ProcessResult SimulatedPc::run_sc(const ProcessRequest& request)
{
    const auto& argv = request.argv;
    if (argv.size() == 3 && same_name(argv[1], "delete") && has_service(argv[2])) {
        std::erase_if(services_, [&](const auto& s) { return same_name(s, argv[2]); });
        const auto key = lower(service_key(argv[2]));
        std::erase_if(machine_keys_, [&](const auto& entry) {
            return entry.first == key || entry.first.starts_with(key + "\\");
        });
        return {0, "[SC] DeleteService SUCCESS\r\n", {}};
    }
    return {1060, "[SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an installed service.\r\n\r\n", {}};
}

void SimulatedPc::add_task(const std::string& name)
{
    tasks_.push_back(name);
    add_file(R"(C:\Windows\System32\Tasks)" + name);
}

ProcessResult SimulatedPc::run_schtasks(const ProcessRequest& request)
{
    const std::vector<std::string> arguments(request.argv.begin() + 1, request.argv.end());
    if (arguments == std::vector<std::string>{"/query", "/fo", "csv"}) {
        if (task_listing_)
            return {task_listing_->status, task_listing_->out, {}};
        std::string listing = "\"TaskName\",\"Next Run Time\",\"Status\"\r\n";
        for (const auto& task : tasks_)
            listing += "\"" + task + "\",\"N/A\",\"Ready\"\r\n";
        return {0, listing, {}};
    }
    if (arguments.size() == 4 && arguments[0] == "/delete" && arguments[1] == "/tn" && arguments[3] == "/f") {
        const auto at = std::find_if(tasks_.begin(), tasks_.end(), [&](const auto& t) { return same_name(t, arguments[2]); });
        if (at == tasks_.end())
            return {1, {}, "ERROR: The system cannot find the file specified.\r\n"};
        tasks_.erase(at);
        return {0, "SUCCESS: The scheduled task \"" + arguments[2] + "\" was successfully deleted.\r\n", {}};
    }
    return {1, {}, "ERROR: Invalid syntax.\r\n"};
}

void SimulatedPc::add_appx_package(const std::string& full_name)
{
    packages_.push_back(full_name);
}

ProcessResult SimulatedPc::run_powershell(const ProcessRequest& request)
{
    // Without -NoProfile the user's profile runs first, and what it prints comes first.
    std::vector<std::string> argv(request.argv.begin() + 1, request.argv.end());
    const bool profile = argv.empty() || argv.front() != "-NoProfile";
    if (!profile)
        argv.erase(argv.begin());
    ProcessResult result = answer_powershell(argv);
    if (profile)
        result.out = powershell_profile_output + result.out;
    return result;
}

ProcessResult SimulatedPc::answer_powershell(const std::vector<std::string>& argv)
{
    if (argv.size() == 1 && contains(argv[0], "NTAccount($env:USERNAME)"))
        return {sid_query_.status, sid_query_.out, {}};
    if (argv.size() == 2 && argv[0] == "-Command" && contains(argv[1], "Get-AppxPackage -AllUsers")) {
        if (package_query_)
            return {package_query_->status, package_query_->out, {}};
        std::string names;
        for (const auto& package : packages_) {
            if (contains(lower(package), "microsoftedge"))
                names += package + "\r\n";
        }
        return {0, names, {}};
    }
    static const std::regex remove(R"(Remove-AppxPackage -Package (\S+)( -AllUsers)? 2>\$null)");
    std::smatch match;
    if (argv.size() == 2 && argv[0] == "-Command" && std::regex_match(argv[1], match, remove)) {
        std::erase_if(packages_, [&](const auto& p) { return same_name(p, match[1].str()); });
        return {0, {}, {}};
    }
    return {1, {}, "The term is not recognized as the name of a cmdlet.\r\n"};
}

ProcessResult SimulatedPc::run_shell_line(const ProcessRequest& request)
{
    static const std::regex rmdir(R"re((rmdir|rd) (/q /s|/s /q) "([^"]+)")re", std::regex::icase);
    std::smatch match;
    if (!std::regex_match(request.shell_line, match, rmdir))
        return {1, {}, "The syntax of the command is incorrect.\r\n"};
    const auto path = match[3].str();
    Node* parent = find(parent_of(path), true);
    const auto at = parent == nullptr ? 0 : child_at(*parent, file_name_of(path));
    if (parent == nullptr || at == parent->children.size())
        return {2, {}, "The system cannot find the file specified.\r\n"};
    if (parent->children[at]->kind == EntryKind::file)
        return {267, {}, "The directory name is invalid.\r\n"};
    try {
        remove_node(*parent, path, at);
    } catch (const RunError&) {
        return {5, {}, "Access is denied.\r\n"};
    }
    return {0, {}, {}};
}

}  // namespace vexmoor::test
