// Files and folders: tests, listing with link classification, identity, removal. Every path
// goes to Windows in the native view (see system_views.h); messages name it as the run does.
#include "platform/win32/files.h"

#include <windows.h>
#include <aclapi.h>
#include <winioctl.h>

#include <exception>
#include <functional>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/win32/account.h"
#include "platform/win32/handles.h"
#include "platform/win32/system_views.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

constexpr DWORD no_attributes = INVALID_FILE_ATTRIBUTES;

DWORD attributes_of(const std::string& path)
{
    return GetFileAttributesW(native_wide_path(path).c_str());
}

bool is_directory(DWORD attributes)
{
    return attributes != no_attributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_reparse_point(DWORD attributes)
{
    return attributes & FILE_ATTRIBUTE_REPARSE_POINT;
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
bool is_junction(const std::string& path)
{
    const auto link = own_file(CreateFileW(native_wide_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                           nullptr));
    if (!link)
        return false;
    alignas(MountPointData) unsigned char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD size = 0;
    if (!DeviceIoControl(link.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof(buffer), &size, nullptr))
        return false;
    const auto* data = reinterpret_cast<const MountPointData*>(buffer);
    if (data->tag != IO_REPARSE_TAG_MOUNT_POINT)
        return false;
    const std::wstring_view target(data->path + data->substitute_offset / sizeof(WCHAR),
                                   data->substitute_length / sizeof(WCHAR));
    return !target.starts_with(L"\\??\\Volume{");
}

EntryKind kind_of(const std::string& folder, const WIN32_FIND_DATAW& found)
{
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return EntryKind::file;
    if (!is_reparse_point(found.dwFileAttributes))
        return EntryKind::folder;
    // Wine shows a Unix symlink as a reparse point with tag 0: a link, like every tag but this one.
    if (found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT && is_junction(join_path(folder, narrow(found.cFileName))))
        return EntryKind::junction;
    return EntryKind::link;
}

// Calls each(found) for every entry of folder but "." and "..".
void for_each_entry(const std::string& folder, const std::function<void(const WIN32_FIND_DATAW&)>& each)
{
    WIN32_FIND_DATAW found;
    const UniqueFind find(FindFirstFileExW(native_wide_path(join_path(folder, "*")).c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) {
        const DWORD error = GetLastError();
        // A drive's root has no "." or "..": when empty, it has nothing at all to find.
        if (error == ERROR_FILE_NOT_FOUND && is_directory(attributes_of(folder)))
            return;
        throw RunError("cannot list folder " + folder + ": " + error_text(error));
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            each(found);
    } while (FindNextFileW(find.get(), &found));
    if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES)
        throw RunError("cannot list folder " + folder + ": " + error_text(error));
}

[[noreturn]] void throw_removal_error(const std::string& path, DWORD error)
{
    throw RunError("cannot remove " + path + ": " + error_text(error));
}

// Removes one entry whose attributes the caller has read. A link is removed as a link and
// never entered: following one would delete whatever it points at.
void remove_entry(const std::string& path, DWORD attributes)
{
    const std::wstring wide = native_wide_path(path);
    const bool link = is_reparse_point(attributes);
    // As rd /s /q does. Not on a link: clearing would reach through to its target.
    if ((attributes & FILE_ATTRIBUTE_READONLY) && !link)
        SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!DeleteFileW(wide.c_str()))
            throw_removal_error(path, GetLastError());
        return;
    }
    if (!link) {
        // Like rd /s /q, an entry that cannot be removed stays and the rest still goes; the
        // first failure is reported once the folder has been emptied as far as it can be.
        std::exception_ptr first_failure;
        for_each_entry(path, [&](const WIN32_FIND_DATAW& found) {
            try {
                remove_entry(join_path(path, narrow(found.cFileName)), found.dwFileAttributes);
            } catch (const RunError&) {
                if (!first_failure)
                    first_failure = std::current_exception();
            }
        });
        if (first_failure)
            std::rethrow_exception(first_failure);
    }
    if (!RemoveDirectoryW(wide.c_str()))
        throw_removal_error(path, GetLastError());
}

// Owner of one entry, opened as itself: a link is owned, never what it leads to.
void own_entry(const std::string& path, PSID owner)
{
    const auto entry = own_file(CreateFileW(native_wide_path(path).c_str(), WRITE_OWNER,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                            nullptr));
    if (!entry)
        throw RunError("cannot take ownership of " + path + ": " + error_text(GetLastError()));
    const DWORD status =
        SetSecurityInfo(entry.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        throw RunError("cannot take ownership of " + path + ": " + error_text(status));
}

void own_tree(const std::string& path, DWORD attributes, PSID owner)
{
    own_entry(path, owner);
    if (is_directory(attributes) && !is_reparse_point(attributes)) {
        for_each_entry(path, [&](const WIN32_FIND_DATAW& found) {
            own_tree(join_path(path, narrow(found.cFileName)), found.dwFileAttributes, owner);
        });
    }
}

}  // namespace

bool exists(const std::string& path)
{
    return attributes_of(path) != no_attributes;
}

bool is_file(const std::string& path)
{
    const DWORD attributes = attributes_of(path);
    return attributes != no_attributes && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<FolderEntry> list_folder(const std::string& path)
{
    std::vector<FolderEntry> entries;
    for_each_entry(path, [&](const WIN32_FIND_DATAW& found) {
        entries.push_back({narrow(found.cFileName), kind_of(path, found)});
    });
    return entries;
}

std::optional<FolderId> folder_id(const std::string& path)
{
    // Opened without FILE_FLAG_OPEN_REPARSE_POINT: a link yields the folder it leads to,
    // which is what a walk must recognise when it meets that folder again.
    const auto folder = own_file(CreateFileW(native_wide_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!folder || !GetFileInformationByHandle(folder.get(), &information))
        return std::nullopt;
    return FolderId{information.dwVolumeSerialNumber,
                    (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

void remove_file(const std::string& path)
{
    if (!DeleteFileW(native_wide_path(path).c_str()))
        throw_removal_error(path, GetLastError());
}

void remove_tree(const std::string& path)
{
    const DWORD attributes = attributes_of(path);
    if (attributes == no_attributes)
        throw_removal_error(path, GetLastError());
    remove_entry(path, attributes);
}

void take_ownership_tree(const std::string& path)
{
    // The privilege lets an administrator take what no rule on the entry grants it.
    enable_privilege(SE_TAKE_OWNERSHIP_NAME);
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size))
        throw RunError("cannot name the Administrators group: " + error_text(GetLastError()));
    const DWORD attributes = attributes_of(path);
    if (attributes == no_attributes)
        throw RunError("cannot take ownership of " + path + ": " + error_text(GetLastError()));
    own_tree(path, attributes, administrators);
}

}  // namespace vexmoor::win32
