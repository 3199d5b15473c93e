// Files and folders: tests, listing with link classification, identity, removal, ownership.
// Every path goes to Windows exactly as named (see exact_path) in the native view (see
// system_views.h); messages name it as the run gave it.
#include "platform/win32/files.h"

#include <windows.h>
#include <aclapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/win32/account.h"
#include "platform/win32/handles.h"
#include "platform/win32/system_views.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

constexpr DWORD no_attributes = INVALID_FILE_ATTRIBUTES;
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The entry itself: a link is opened as the link, never as what it leads to.
constexpr DWORD as_itself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

bool is_directory(DWORD attributes)
{
    return attributes != no_attributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_reparse_point(DWORD attributes)
{
    return attributes & FILE_ATTRIBUTE_REPARSE_POINT;
}

// A folder that is no link: the only kind a tree walk that acts goes into.
bool is_plain_folder(DWORD attributes)
{
    return is_directory(attributes) && !is_reparse_point(attributes);
}

// path as Windows must get it to reach the entry named and no other. A drive path goes with
// \\?\ before it: Win32 would otherwise trim a trailing dot or space from every name, so that
// "x." leads into a link "x" beside it, and it would stop at MAX_PATH. \\?\ also turns off the
// rest of Win32's tidying, which is done here first, as Win32 does it: / is \, and empty, "."
// and ".." parts go. Other paths go as they are. Throws RunError for a path that no entry can
// have: text that is not WTF-8, or a NUL, where Windows would read the end of the path.
std::wstring exact_path(const std::string& path)
{
    std::wstring wide = native_wide_path(path);
    if (wide.find(L'\0') != std::wstring::npos)
        throw RunError("cannot use the path " + shown(path) + ": no file name holds a NUL");
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    const bool drive_path = wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\' &&
                            ((wide[0] >= L'A' && wide[0] <= L'Z') || (wide[0] >= L'a' && wide[0] <= L'z'));
    if (!drive_path)
        return wide;
    std::vector<std::wstring_view> parts;
    const std::wstring_view rest = std::wstring_view(wide).substr(3);
    for (std::size_t at = 0; at <= rest.size();) {
        const std::size_t end = std::min(rest.find(L'\\', at), rest.size());
        const std::wstring_view part = rest.substr(at, end - at);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::wstring exact = L"\\\\?\\" + wide.substr(0, 2);
    for (const auto part : parts) {
        exact += L'\\';
        exact += part;
    }
    if (parts.empty())
        exact += L'\\';
    return exact;
}

std::wstring child_path(const std::wstring& folder, std::wstring_view name)
{
    std::wstring path = folder;
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    path += name;
    return path;
}

DWORD attributes_of(const std::wstring& exact)
{
    return GetFileAttributesW(exact.c_str());
}

UniqueHandle open_exact(const std::wstring& exact, DWORD access, DWORD flags)
{
    return own_file(CreateFileW(exact.c_str(), access, share_all, nullptr, OPEN_EXISTING, flags, nullptr));
}

// What a handle says of the entry it is open on.
struct Facts {
    DWORD attributes = 0;
    std::uint64_t id = 0;
};

std::optional<Facts> facts_of(HANDLE entry)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(entry, &information))
        return std::nullopt;
    return Facts{information.dwFileAttributes,
                 (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// The start of a mount-point reparse buffer, as ntifs.h lays it out (user-mode headers lack it).
struct MountPointData {
    DWORD tag;
    WORD data_length;
    WORD reserved;
    WORD substitute_offset;  // in bytes, into path
    WORD substitute_length;
    WORD print_offset;
    WORD print_length;
    WCHAR path[1];
};

// Junctions and volume mount points share one reparse tag; only the target tells them apart.
// Anything we cannot read counts as a mount point, which is never entered.
bool is_junction(HANDLE link)
{
    alignas(MountPointData) unsigned char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD size = 0;
    if (!DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof(buffer), &size, nullptr))
        return false;
    const auto* data = reinterpret_cast<const MountPointData*>(buffer);
    if (data->tag != IO_REPARSE_TAG_MOUNT_POINT)
        return false;
    const std::wstring_view target(data->path + data->substitute_offset / sizeof(WCHAR),
                                   data->substitute_length / sizeof(WCHAR));
    return !target.starts_with(L"\\??\\Volume{");
}

}  // namespace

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
            throw RunError("cannot list folder " + path + ": " + error_text(error));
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
        throw RunError("cannot list folder " + path + ": " + error_text(error));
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
        throw RunError("cannot list folder " + path + ": it is a link, and links are not entered");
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

// What a checked walk does, and the words its failures are told in.
struct Work {
    const char* verb;  // "cannot <verb> <path>: <reason>"
    DWORD access;      // on every entry; a plain folder is opened to list as well
    // What becomes of a link that cannot be opened as itself (see check_is_listed_entry):
    // a failure, or left alone as if it were not there.
    bool link_not_itself_fails;
    // On every entry, through its checked handle; a folder's before what is in it.
    std::function<void(const std::string& path, HANDLE entry, DWORD attributes)> on_entry;
    // On a plain folder, once everything in it has been through on_entry.
    std::function<void(const std::string& path, HANDLE folder)> on_folder_done;

    [[noreturn]] void fail(const std::string& path, const std::string& reason) const
    {
        throw RunError(std::string("cannot ") + verb + " " + path + ": " + reason);
    }
};

// The access an entry is opened with; attributes need not be writable, so a refusal of that
// alone does not stop the rest (which then fails by itself where it needs them).
UniqueHandle open_entry(const std::wstring& exact, DWORD access)
{
    UniqueHandle entry = open_exact(exact, access, as_itself);
    if (!entry && GetLastError() == ERROR_ACCESS_DENIED && (access & FILE_WRITE_ATTRIBUTES))
        entry = open_exact(exact, access & ~FILE_WRITE_ATTRIBUTES, as_itself);
    return entry;
}

// The handle must be on the entry that the listing named, or nothing is done through it. A
// link opened as itself says it is one; Wine opens what a link leads to instead (and Windows
// would, were the link swapped for a folder since): either way the handle is on something
// else. A plain folder or file must still be one, and the same one where ids tell. False when
// the entry is to be left alone.
bool check_is_listed_entry(const Work& work, const std::string& path, const Listed& listed, const Facts& facts)
{
    if (is_reparse_point(listed.attributes)) {
        if (!is_reparse_point(facts.attributes)) {
            if (!work.link_not_itself_fails)
                return false;
            work.fail(path, "it is a link, and it could only be opened as what it leads to");
        }
    } else if (is_reparse_point(facts.attributes) || is_directory(listed.attributes) != is_directory(facts.attributes)) {
        work.fail(path, "it changed after its folder was listed");
    }
    // 0 and all ones are how file systems without 64-bit ids (FAT, some ReFS entries) say none.
    const auto known = [](std::uint64_t id) { return id != 0 && id != ~std::uint64_t{0}; };
    if (known(listed.id) && known(facts.id) && listed.id != facts.id)
        work.fail(path, "it changed after its folder was listed");
    return true;
}

// One plain folder being gone through: its checked handle, its listing, how far we are.
struct OpenFolder {
    std::string path;
    std::wstring exact;
    UniqueHandle handle;
    std::vector<Listed> entries;
    std::size_t next = 0;
};

// Goes through the tree at top, entering a folder only through a handle opened on it as itself
// and checked to be the plain folder its listing named, and listing that very handle. Each
// entry is opened by its full \\?\ path below its checked folder, and checked in turn. Like
// rd /s /q, an entry that fails stays and the rest still goes; the first failure is thrown at
// the end. Without recursion: a deep tree cannot exhaust the stack.
void walk_checked(const std::string& top, const Work& work)
{
    std::exception_ptr first_failure;
    std::vector<OpenFolder> open;
    const auto keep_first_failure = [&] {
        if (!first_failure)
            first_failure = std::current_exception();
    };
    const auto visit = [&](const std::string& path, const std::wstring& exact, const Listed& listed) {
        try {
            const bool folder = is_plain_folder(listed.attributes);
            UniqueHandle entry = open_entry(exact, work.access | (folder ? FILE_LIST_DIRECTORY : 0));
            if (!entry)
                work.fail(path, error_text(GetLastError()));
            const auto facts = facts_of(entry.get());
            if (!facts)
                work.fail(path, error_text(GetLastError()));
            if (!check_is_listed_entry(work, path, listed, *facts))
                return;
            work.on_entry(path, entry.get(), facts->attributes);
            if (folder) {
                auto entries = list_open_folder(entry.get(), path);
                open.push_back({path, exact, std::move(entry), std::move(entries)});
            }
        } catch (const RunError&) {
            keep_first_failure();
        }
    };

    const std::wstring exact = exact_path(top);
    Listed listed_top;
    listed_top.attributes = attributes_of(exact);
    if (listed_top.attributes == no_attributes)
        work.fail(top, error_text(GetLastError()));
    visit(top, exact, listed_top);
    while (!open.empty()) {
        OpenFolder& folder = open.back();
        if (folder.next < folder.entries.size()) {
            const Listed& entry = folder.entries[folder.next++];
            // visit may open a folder below and so move this one: it gets its own copies.
            visit(join_path(folder.path, narrow(entry.name)), child_path(folder.exact, entry.name), Listed(entry));
            continue;
        }
        try {
            work.on_folder_done(folder.path, folder.handle.get());
        } catch (const RunError&) {
            keep_first_failure();
        }
        open.pop_back();
    }
    if (first_failure)
        std::rethrow_exception(first_failure);
}

// As rd /s /q does: through the entry's own handle, so on a link it is the link's attribute.
void clear_read_only(HANDLE entry, DWORD attributes)
{
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        return;
    constexpr DWORD settable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
    FILE_BASIC_INFO basic{};  // times of zero are left as they are
    basic.FileAttributes = (attributes & settable) ? (attributes & settable) : FILE_ATTRIBUTE_NORMAL;
    // A refusal shows when the entry cannot be removed.
    SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof(basic));
}

// The entry goes when its handle closes. POSIX semantics take its name at once even while
// another program holds it open, as DeleteFileW does on current Windows; older Windows and
// file systems without them get the classic way.
void delete_through(const Work& work, const std::string& path, HANDLE entry)
{
    // FileDispositionInfoEx and its flags (Windows 10 1709); these headers offer them only to a
    // newer target than ours.
    constexpr auto disposition_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
    constexpr DWORD delete_flag = 0x1;
    constexpr DWORD posix_semantics = 0x2;
    struct {
        DWORD flags;
    } posix{delete_flag | posix_semantics};
    if (SetFileInformationByHandle(entry, disposition_ex, &posix, sizeof(posix)))
        return;
    const DWORD error = GetLastError();
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION &&
        error != ERROR_CALL_NOT_IMPLEMENTED)
        work.fail(path, error_text(error));
    FILE_DISPOSITION_INFO classic{TRUE};
    if (!SetFileInformationByHandle(entry, FileDispositionInfo, &classic, sizeof(classic)))
        work.fail(path, error_text(GetLastError()));
}

[[noreturn]] void throw_removal_error(const std::string& path, DWORD error)
{
    throw RunError("cannot remove " + path + ": " + error_text(error));
}

}  // namespace

bool exists(const std::string& path)
{
    try {
        return attributes_of(exact_path(path)) != no_attributes;
    } catch (const RunError&) {
        return false;
    }
}

bool is_file(const std::string& path)
{
    try {
        const DWORD attributes = attributes_of(exact_path(path));
        return attributes != no_attributes && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    } catch (const RunError&) {
        return false;
    }
}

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

void remove_file(const std::string& path)
{
    if (!DeleteFileW(exact_path(path).c_str()))
        throw_removal_error(path, GetLastError());
}

void create_empty_file(const std::string& path)
{
    const std::wstring exact = exact_path(path);
    const auto create = [&](DWORD flags) {
        return own_file(
            CreateFileW(exact.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
    };
    UniqueHandle file = create(0);
    if (!file && GetLastError() == ERROR_ACCESS_DENIED) {
        // A folder that only Windows's installer may write to (the system apps' own) still takes
        // a new file from an administrator through the restore privilege.
        try {
            enable_privilege(SE_RESTORE_NAME);
            file = create(FILE_FLAG_BACKUP_SEMANTICS);
        } catch (const RunError&) {
            SetLastError(ERROR_ACCESS_DENIED);
        }
    }
    if (!file)
        throw RunError("cannot create " + path + ": " + error_text(GetLastError()));
}

void create_folder(const std::string& path)
{
    if (!CreateDirectoryW(exact_path(path).c_str(), nullptr))
        throw RunError("cannot create folder " + path + ": " + error_text(GetLastError()));
}

void remove_empty_folder(const std::string& path)
{
    if (!RemoveDirectoryW(exact_path(path).c_str()))
        throw_removal_error(path, GetLastError());
}

void remove_tree(const std::string& path)
{
    Work work{"remove", DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, true, {}, {}};
    work.on_entry = [&work](const std::string& entry_path, HANDLE entry, DWORD attributes) {
        clear_read_only(entry, attributes);
        if (!is_plain_folder(attributes))
            delete_through(work, entry_path, entry);
    };
    work.on_folder_done = [&work](const std::string& folder_path, HANDLE folder) {
        delete_through(work, folder_path, folder);
    };
    walk_checked(path, work);
}

void take_ownership_tree(const std::string& path)
{
    // The privilege lets an administrator take what no rule on the entry grants it.
    enable_privilege(SE_TAKE_OWNERSHIP_NAME);
    // And this one lets it list a folder whose rules do not let it in yet (through handles
    // opened with backup semantics, as every one here is). Without it, such a folder cannot be
    // gone through and is reported.
    try {
        enable_privilege(SE_BACKUP_NAME);
    } catch (const RunError&) {
    }
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size))
        throw RunError("cannot name the Administrators group: " + error_text(GetLastError()));

    // A link that will not open as itself is left to its removal, which reports it: owning
    // what it leads to would follow it, and removing it needs rights on its folder, not on it.
    Work work{"take ownership of", WRITE_OWNER | FILE_READ_ATTRIBUTES | SYNCHRONIZE, false, {}, {}};
    work.on_entry = [&work, &administrators](const std::string& entry_path, HANDLE entry, DWORD) {
        const DWORD status = SetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, administrators,
                                             nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS)
            work.fail(entry_path, error_text(status));
    };
    work.on_folder_done = [](const std::string&, HANDLE) {};
    walk_checked(path, work);
}

}  // namespace vexmoor::win32
