#include "platform/win32/entries.h"

#include <winioctl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/open_status.h"
#include "platform/run_error.h"
#include "platform/win32/ntdll.h"
#include "platform/win32/system_views.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {

std::wstring exact_path(const std::string& path)
{
    std::wstring wide = native_wide_path(path);
    if (wide.find(L'\0') != std::wstring::npos)
        throw_run_error({"cannot use the path ", shown(path), ": no file name holds a NUL"});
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
    // A drive root from exact_path already ends in a backslash.
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    path += name;
    return path;
}

DWORD attributes_of(const std::wstring& exact)
{
    return GetFileAttributesW(exact.c_str());
}


std::optional<Facts> facts_of(HANDLE entry)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(entry, &information))
        return std::nullopt;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 2
    // give 0x100000002.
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
    // Where the inline names begin; they run on past the end of the struct.
    WCHAR path[1];
};

// Junctions and volume mount points share one reparse tag; only the target tells them apart.
// Anything we cannot read counts as a mount point, which is never entered.
bool is_junction(HANDLE link)
{
    // Large enough for the biggest reparse data Windows allows, and aligned for the cast below.
    alignas(MountPointData) unsigned char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD size = 0;
    if (!DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof(buffer), &size, nullptr))
        return false;
    const auto* data = reinterpret_cast<const MountPointData*>(buffer);
    // Checked before the offsets are read: other tags lay out their data differently.
    if (data->tag != IO_REPARSE_TAG_MOUNT_POINT)
        return false;
    // Offsets and lengths count bytes, so a length of 24 is 12 characters.
    const std::wstring_view target(data->path + data->substitute_offset / sizeof(WCHAR),
                                   data->substitute_length / sizeof(WCHAR));
    return !target.starts_with(L"\\??\\Volume{");
}

namespace {

bool is_one_component(std::wstring_view name)
{
    // A separator or ".." could lead out of the held folder. The size limit is that of
    // UNICODE_STRING's 16-bit byte counts: 32767 characters make 65534 bytes and pass, 32768 would
    // wrap to 0.
    return !name.empty() && name.find_first_of(L"\\/") == std::wstring_view::npos && name != L"." &&
           name != L".." && name.size() * sizeof(wchar_t) <= 0xFFFF;
}

// ntdll's own values; the user-mode headers offer some of them only to the kernel's.
constexpr ULONG open_existing = 1;              // FILE_OPEN
constexpr ULONG create_new = 2;                 // FILE_CREATE
constexpr ULONG directory_only = 0x1;           // FILE_DIRECTORY_FILE
constexpr ULONG synchronous = 0x20;             // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG non_directory_only = 0x40;      // FILE_NON_DIRECTORY_FILE
constexpr ULONG for_backup = 0x4000;            // FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG open_link_itself = 0x00200000;  // FILE_OPEN_REPARSE_POINT
constexpr ULONG case_insensitive = 0x40;        // OBJ_CASE_INSENSITIVE, as Win32 opens
constexpr ULONG rename_information = 10;        // FileRenameInformation

constexpr ULONG complete_if_oplocked = 0x100;    // FILE_COMPLETE_IF_OPLOCKED

// NtCreateFile on name, relative to root when there is one; a link is opened as itself unless
// options say otherwise. Every open completes at once, whatever oplock another program holds on
// the entry: one that would have waited for its break counts as held (see open_status.h), with
// the last error a sharing violation, as for a program that holds it without sharing.
UniqueHandle nt_open(HANDLE root, std::wstring_view name, DWORD access, DWORD share, ULONG disposition,
                     ULONG options, PSECURITY_DESCRIPTOR descriptor)
{
    const NtCalls& nt = nt_calls();
    if (!nt.create_file || !nt.status_to_dos_error) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return {};
    }
    if (name.size() * sizeof(wchar_t) > 0xFFFF) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return {};
    }
    std::wstring counted(name);
    UNICODE_STRING object_name{static_cast<USHORT>(counted.size() * sizeof(wchar_t)),
                               static_cast<USHORT>(counted.size() * sizeof(wchar_t)), counted.data()};
    OBJECT_ATTRIBUTES attributes{};
    attributes.Length = sizeof(attributes);
    attributes.RootDirectory = root;
    attributes.ObjectName = &object_name;
    attributes.Attributes = case_insensitive;
    attributes.SecurityDescriptor = descriptor;
    IO_STATUS_BLOCK status_block{};
    HANDLE entry = nullptr;
    const NTSTATUS status = nt.create_file(&entry, access | SYNCHRONIZE, &attributes, &status_block, nullptr, 0, share,
                                           disposition, synchronous | complete_if_oplocked | options, nullptr, 0);
    switch (open_status(static_cast<std::uint32_t>(status))) {
    case OpenStatus::opened:
        return UniqueHandle(entry);
    case OpenStatus::held:
        CloseHandle(entry);
        SetLastError(ERROR_SHARING_VIOLATION);
        return {};
    case OpenStatus::failed:
        break;
    }
    SetLastError(nt.status_to_dos_error(status));
    return {};
}

// NtCreateFile on name relative to the folder's handle; a link is opened as itself.
UniqueHandle create_relative(HANDLE folder, std::wstring_view name, DWORD access, DWORD share, ULONG disposition,
                             ULONG options, PSECURITY_DESCRIPTOR descriptor)
{
    if (!is_one_component(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    return nt_open(folder, name, access, share, disposition, open_link_itself | options, descriptor);
}

}  // namespace

UniqueHandle open_exact(const std::wstring& exact, DWORD access, DWORD flags)
{
    // \\?\C:\... is the NT name \??\C:\..., which NtCreateFile opens as CreateFileW would,
    // with its flags turned into NtCreateFile's options as CreateFileW turns them.
    if (!exact.starts_with(L"\\\\?\\"))
        return own_file(CreateFileW(exact.c_str(), access, share_all, nullptr, OPEN_EXISTING, flags, nullptr));
    ULONG options = (flags & FILE_FLAG_BACKUP_SEMANTICS) ? for_backup : non_directory_only;
    if (flags & FILE_FLAG_OPEN_REPARSE_POINT)
        options |= open_link_itself;
    // CreateFileW asks for the attributes with every open, and callers read them through it.
    return nt_open(nullptr, L"\\??\\" + exact.substr(4), access | FILE_READ_ATTRIBUTES, share_all, open_existing,
                   options, nullptr);
}

UniqueHandle open_in_folder(HANDLE folder, std::wstring_view name, DWORD access, DWORD share, Intent intent)
{
    // Neither kind option is set, so files and folders both open. Backup intent lets the backup
    // and restore privileges count where the token has them enabled.
    return create_relative(folder, name, access, share, open_existing, intent == Intent::backup ? for_backup : 0,
                           nullptr);
}

void clear_read_only(HANDLE entry, DWORD attributes)
{
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        return;
    // A file's attributes are its names' alike: through one of several names (a hard link a user
    // made to a file they can only read), clearing it would change that file too.
    BY_HANDLE_FILE_INFORMATION information;
    if (!is_directory(attributes) && (!GetFileInformationByHandle(entry, &information) || information.nNumberOfLinks != 1))
        return;
    constexpr DWORD settable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
    FILE_BASIC_INFO basic{};  // times of zero are left as they are
    basic.FileAttributes = (attributes & settable) ? (attributes & settable) : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof(basic));
}

UniqueHandle create_in_folder(HANDLE folder, std::wstring_view name, NewEntry kind, DWORD access, DWORD share,
                              PSECURITY_DESCRIPTOR descriptor)
{
    // create_new fails if the name is taken, even by a link, so an existing entry is never opened
    // as if it were new. The descriptor applies from the moment of creation.
    return create_relative(folder, name, access, share, create_new,
                           kind == NewEntry::folder ? directory_only : non_directory_only, descriptor);
}

void rename_in_folder(const std::string& path, HANDLE entry, HANDLE folder, std::wstring_view new_name)
{
    const auto fail = [&](DWORD error) {
        throw_error({"cannot rename ", path, " to ", narrow(new_name)}, error);
    };
    const NtCalls& nt = nt_calls();
    if (!nt.set_information_file || !nt.status_to_dos_error)
        fail(ERROR_PROC_NOT_FOUND);
    if (!is_one_component(new_name))
        fail(ERROR_INVALID_NAME);
    // FileRenameInformation takes FILE_RENAME_INFO's layout, its name counted in bytes and inline.
    const std::size_t name_at = offsetof(FILE_RENAME_INFO, FileName);
    std::vector<unsigned char> buffer(name_at + (new_name.size() + 1) * sizeof(wchar_t), 0);
    auto* information = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    information->ReplaceIfExists = FALSE;
    information->RootDirectory = folder;
    information->FileNameLength = static_cast<DWORD>(new_name.size() * sizeof(wchar_t));
    std::copy(new_name.begin(), new_name.end(), reinterpret_cast<wchar_t*>(buffer.data() + name_at));
    IO_STATUS_BLOCK status_block{};
    const NTSTATUS status = nt.set_information_file(entry, &status_block, information,
                                                    static_cast<ULONG>(buffer.size()), rename_information);
    if (status < 0)
        fail(nt.status_to_dos_error(status));
}

// The entry goes when its handle closes. POSIX semantics take its name at once even while
// another program holds it open, as DeleteFileW does on current Windows; older Windows and
// file systems without them get the classic way.
void delete_through(const std::string& path, HANDLE entry)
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
        throw_error({"cannot remove ", path}, error);
    FILE_DISPOSITION_INFO classic{TRUE};
    if (!SetFileInformationByHandle(entry, FileDispositionInfo, &classic, sizeof(classic)))
        throw_error({"cannot remove ", path}, GetLastError());
}

}  // namespace vexmoor::win32
