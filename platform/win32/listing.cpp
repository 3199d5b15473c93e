// Listing a folder through a handle on it, with each entry's kind of link; a folder's identity.
#include <windows.h>

#include "platform/run_error.h"
#include "platform/win32/entries.h"
#include "platform/win32/files.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {

std::vector<Listed> list_open_folder(HANDLE folder, const std::string& path)
{
    std::vector<Listed> entries;
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));  // entries are 8-byte aligned
    const auto bytes = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
    bool with_ids = true;
    bool restart = true;
    for (;;) {
        const FILE_INFO_BY_HANDLE_CLASS query =
            with_ids ? (restart ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo)
                     : (restart ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo);
        if (!GetFileInformationByHandleEx(folder, query, buffer.data(), bytes)) {
            const DWORD error = GetLastError();
            // A drive's root has no "." or "..": when empty, it has nothing at all to find.
            if (error == ERROR_NO_MORE_FILES || (restart && error == ERROR_FILE_NOT_FOUND))
                break;
            if (restart && with_ids && (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED)) {
                with_ids = false;
                continue;
            }
            throw_error({"cannot list folder ", path}, error);
        }
        restart = false;
        const auto* at = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            Listed entry;
            DWORD next = 0;
            if (with_ids) {
                const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
                entry = {std::wstring(info->FileName, info->FileNameLength / sizeof(WCHAR)), info->FileAttributes,
                         info->EaSize, static_cast<std::uint64_t>(info->FileId.QuadPart)};
                next = info->NextEntryOffset;
            } else {
                const auto* info = reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
                entry = {std::wstring(info->FileName, info->FileNameLength / sizeof(WCHAR)), info->FileAttributes,
                         info->EaSize, 0};
                next = info->NextEntryOffset;
            }
            // A reparse point's tag stands where other entries have their extended attributes' size.
            if (!is_reparse_point(entry.attributes))
                entry.reparse_tag = 0;
            if (entry.name != L"." && entry.name != L"..")
                entries.push_back(std::move(entry));
            if (next == 0)
                break;
            at += next;
        }
    }
    return entries;
}

namespace {

// A handle to list path through: path itself when it is a plain folder. A junction is walked
// into (see walk.h), so through a junction it is the folder that the junction leads to; any
// other link is never entered.
UniqueHandle open_to_list(const std::string& path, const std::wstring& exact)
{
    const auto fail = [&](DWORD error) -> UniqueHandle {
        throw_error({"cannot list folder ", path}, error);
    };
    constexpr DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    UniqueHandle folder = open_exact(exact, access, as_itself);
    if (!folder)
        return fail(GetLastError());
    const auto facts = facts_of(folder.get());
    if (!facts)
        return fail(GetLastError());
    if (!is_directory(facts->attributes))
        return fail(ERROR_DIRECTORY);
    if (!is_reparse_point(facts->attributes))
        return folder;
    if (!is_junction(folder.get()))
        throw_run_error({"cannot list folder ", path, ": it is a link, and links are not entered"});
    UniqueHandle target = open_exact(exact, access, FILE_FLAG_BACKUP_SEMANTICS);
    if (!target)
        return fail(GetLastError());
    return target;
}

EntryKind kind_of(const std::wstring& folder, const Listed& entry)
{
    if (!is_directory(entry.attributes))
        return EntryKind::file;
    if (!is_reparse_point(entry.attributes))
        return EntryKind::folder;
    // Wine shows a Unix symlink as a reparse point with tag 0: a link, like every tag but this one.
    if (entry.reparse_tag != IO_REPARSE_TAG_MOUNT_POINT)
        return EntryKind::link;
    const auto link = open_exact(child_path(folder, entry.name), FILE_READ_ATTRIBUTES, as_itself);
    return link && is_junction(link.get()) ? EntryKind::junction : EntryKind::link;
}
}  // namespace

std::vector<FolderEntry> list_folder(const std::string& path)
{
    const std::wstring exact = exact_path(path);
    const UniqueHandle folder = open_to_list(path, exact);
    std::vector<FolderEntry> entries;
    for (const auto& entry : list_open_folder(folder.get(), path))
        entries.push_back({narrow(entry.name), kind_of(exact, entry)});
    return entries;
}

std::optional<FolderId> folder_id(const std::string& path)
{
    try {
        // Opened without FILE_FLAG_OPEN_REPARSE_POINT: a link yields the folder it leads to,
        // which is what a walk must recognise when it meets that folder again.
        const auto folder =
            open_exact(exact_path(path), FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
        BY_HANDLE_FILE_INFORMATION information;
        if (!folder || !GetFileInformationByHandle(folder.get(), &information))
            return std::nullopt;
        return FolderId{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    } catch (const RunError&) {
        return std::nullopt;
    }
}

}  // namespace vexmoor::win32
