// Reading an entry's owner through its handle; making Administrators the owner of a folder
// tree, links owned as links, never followed.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <optional>

#include "platform/run_error.h"
#include "platform/win32/account.h"
#include "platform/win32/checked_walk.h"
#include "platform/win32/entries.h"
#include "platform/win32/files.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {

std::optional<std::string> owner_of(HANDLE entry)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    wchar_t* text = nullptr;
    if (!owner || !ConvertSidToStringSidW(owner, &text))
        return std::nullopt;
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned_text(text, &LocalFree);
    return narrow(text);
}

void take_ownership_tree(const std::string& path)
{
    // The privilege lets an administrator take what no rule on the entry grants it.
    const EnabledPrivilege take_ownership(SE_TAKE_OWNERSHIP_NAME);
    // And this one lets it list a folder whose rules do not let it in yet (through handles
    // opened with backup semantics, as every one here is). Without it, such a folder cannot be
    // gone through and is reported.
    std::optional<EnabledPrivilege> backup;
    try {
        backup.emplace(SE_BACKUP_NAME);
    } catch (const RunError&) {
    }
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size))
        throw_error({"cannot name the Administrators group"}, GetLastError());

    // A link that will not open as itself is left to its removal, which reports it: owning
    // what it leads to would follow it, and removing it needs rights on its folder, not on it.
    Work work{"take ownership of", WRITE_OWNER | FILE_READ_ATTRIBUTES | SYNCHRONIZE, false, {}, {}, {}};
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
