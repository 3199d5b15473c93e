#include "app/program_data/private_folders.h"

#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>

#include <memory>

#include "app/startup/shell32.h"
#include "platform/run_error.h"
#include "platform/win32/entries.h"
#include "platform/win32/unicode.h"

namespace vexmoor::app {
namespace {

// Full control for Administrators and SYSTEM, inherited by what goes inside; "P" keeps
// ProgramData's own grants (users may create and own things there) from flowing in. The owner
// is named: under the "object creator" owner policy an administrator's folders would otherwise
// be owned by its own account, which the rules for what stands under ProgramData do not trust.
constexpr const wchar_t* administrators_only = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
// The same without the owner, for a token that may not name Administrators as one.
constexpr const wchar_t* administrators_only_any_owner = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

[[noreturn]] void fail(const std::string& what, DWORD code)
{
    win32::throw_error({what}, code);
}

using Descriptor = std::unique_ptr<void, decltype(&LocalFree)>;

Descriptor descriptor_of(const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        fail("Could not build the permissions for Administrators and SYSTEM", GetLastError());
    return Descriptor(descriptor, &LocalFree);
}

}  // namespace

std::wstring program_data()
{
    const auto known_folder = shell32_function<decltype(SHGetKnownFolderPath)>("SHGetKnownFolderPath");
    PWSTR path = nullptr;
    const HRESULT result = known_folder(FOLDERID_ProgramData, 0, nullptr, &path);
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(path, &CoTaskMemFree);
    if (FAILED(result))
        fail("The ProgramData folder could not be found", static_cast<DWORD>(result));
    return path;
}

win32::UniqueHandle open_folder(const std::wstring& path)
{
    // A link is followed here: only an administrator can have put ProgramData elsewhere.
    auto folder = win32::open_exact(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
    if (!folder)
        fail("Could not open the folder " + win32::narrow(path), GetLastError());
    const auto facts = win32::facts_of(folder.get());
    if (!facts || !win32::is_directory(facts->attributes))
        fail("Could not open the folder " + win32::narrow(path), facts ? ERROR_DIRECTORY : GetLastError());
    return folder;
}

win32::UniqueHandle create_private_folder(HANDLE parent, std::wstring_view name)
{
    const auto create = [&](const wchar_t* sddl) {
        const Descriptor descriptor = descriptor_of(sddl);
        return win32::create_in_folder(parent, name, win32::NewEntry::folder, held_access | DELETE, held_sharing,
                                       descriptor.get());
    };
    win32::UniqueHandle folder = create(administrators_only);
    if (!folder && GetLastError() == ERROR_INVALID_OWNER)
        folder = create(administrators_only_any_owner);
    return folder;
}

std::wstring new_guid()
{
    GUID guid;
    const HRESULT result = CoCreateGuid(&guid);
    if (FAILED(result))
        fail("No unique name could be made", static_cast<DWORD>(result));
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return std::wstring(text + 1, 36);  // without the braces
}

}  // namespace vexmoor::app
