// Removing a folder tree as rd /s /q does, without ever following a link inside it; measuring one.
#include <windows.h>

#include <map>

#include "platform/paths.h"
#include "platform/win32/checked_walk.h"
#include "platform/win32/entries.h"
#include "platform/win32/files.h"

namespace vexmoor::win32 {
namespace {

constexpr DWORD removal_access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;

// A plain file's size and how many names it has, through its handle; nothing when unreadable.
std::optional<FILE_STANDARD_INFO> standard_info(HANDLE file)
{
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info))
        return std::nullopt;
    return info;
}

}  // namespace

void remove_tree(const std::string& path)
{
    Work work{"remove", removal_access, true, {}, {}, {}};
    work.on_entry = [](const std::string& entry_path, HANDLE entry, DWORD attributes) {
        clear_read_only(entry, attributes);
        if (!is_plain_folder(attributes))
            delete_through(entry_path, entry);
    };
    work.on_folder_done = [](const std::string& folder_path, HANDLE folder) { delete_through(folder_path, folder); };
    walk_checked(path, work);
}

TreeRemoval remove_tree_counted(const std::string& path)
{
    TreeRemoval removal;
    if (attributes_of(exact_path(path)) == no_attributes)
        return removal;
    Work work{"remove", removal_access, true, {}, {}, {}};
    work.on_entry = [&removal](const std::string& entry_path, HANDLE entry, DWORD attributes) {
        clear_read_only(entry, attributes);
        if (is_plain_folder(attributes))
            return;
        // Read before the delete: a file with another name elsewhere frees nothing yet.
        const auto info = is_reparse_point(attributes) ? std::nullopt : standard_info(entry);
        delete_through(entry_path, entry);
        if (info && info->NumberOfLinks <= 1)
            removal.bytes_freed += static_cast<std::uint64_t>(info->EndOfFile.QuadPart);
    };
    work.on_folder_done = [](const std::string& folder_path, HANDLE folder) { delete_through(folder_path, folder); };
    // Failures come deepest first: a folder that stays because something in it stayed is not
    // one more thing that stayed.
    work.on_failure = [&removal](const std::string& failed) {
        for (const auto& stayed : removal.not_removed) {
            if (is_below(stayed, failed))
                return;
        }
        removal.not_removed.push_back(failed);
    };
    try {
        walk_checked(path, work);
    } catch (const RunError&) {
        // Every failure is in not_removed already.
    }
    return removal;
}

std::uint64_t freeable_size(const std::vector<std::string>& folders)
{
    // Each file by its ID, across all the trees: its size, how many names it has on the volume
    // and how many of them the trees hold.
    struct File {
        std::uint64_t size = 0;
        DWORD names = 0;
        DWORD names_found = 0;
    };
    std::map<std::uint64_t, File> files;
    std::uint64_t without_id = 0;  // a file system that gives none: a file of one name is freed
    Work work{"measure", FILE_READ_ATTRIBUTES | SYNCHRONIZE, false, {}, {}, {}};
    work.on_entry = [&](const std::string&, HANDLE entry, DWORD attributes) {
        if (is_directory(attributes) || is_reparse_point(attributes))
            return;
        const auto info = standard_info(entry);
        if (!info)
            return;
        const auto size = static_cast<std::uint64_t>(info->EndOfFile.QuadPart);
        const auto facts = facts_of(entry);
        if (!facts || !is_known_id(facts->id)) {
            if (info->NumberOfLinks <= 1)
                without_id += size;
            return;
        }
        File& file = files[facts->id];
        file.size = size;
        file.names = info->NumberOfLinks;
        ++file.names_found;
    };
    work.on_folder_done = [](const std::string&, HANDLE) {};
    for (const auto& folder : folders) {
        if (attributes_of(exact_path(folder)) == no_attributes)
            continue;
        try {
            walk_checked(folder, work);
        } catch (const RunError&) {
        }
    }
    std::uint64_t total = without_id;
    for (const auto& [id, file] : files) {
        if (file.names_found >= file.names)
            total += file.size;
    }
    return total;
}

}  // namespace vexmoor::win32
