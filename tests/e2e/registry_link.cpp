// Makes a registry link where a user who may write in a key would make one, so that a run's
// deletes can be shown to go through none: Wine's reg makes no links.
//   registry_link LINK TARGET
// LINK and TARGET are keys below HKEY_LOCAL_MACHINE in the native view; LINK's parent must exist
// and LINK itself must not. Acts only inside a simulated installation.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (GetFileAttributesW(L"C:\\vexmoor-test-world") == INVALID_FILE_ATTRIBUTES)
        return 100;
    if (argc != 3)
        return 2;
    HKEY link = nullptr;
    DWORD made = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, argv[1], 0, nullptr, REG_OPTION_CREATE_LINK,
                        KEY_SET_VALUE | KEY_CREATE_LINK | KEY_WOW64_64KEY, nullptr, &link, &made) != ERROR_SUCCESS)
        return 3;
    // A key that stands there already is left as it was: it never becomes a link.
    if (made != REG_CREATED_NEW_KEY) {
        RegCloseKey(link);
        return 4;
    }
    const std::wstring target = std::wstring(L"\\Registry\\Machine\\") + argv[2];
    const LSTATUS set = RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK,
                                       reinterpret_cast<const BYTE*>(target.data()),
                                       static_cast<DWORD>(target.size() * sizeof(wchar_t)));
    RegCloseKey(link);
    return set == ERROR_SUCCESS ? 0 : 5;
}
