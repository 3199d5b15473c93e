// Stands in for Windows Installer's msiexec.exe uninstalling Edge installed from Microsoft's MSI.
//   /x {PRODUCT-CODE} /qn /norestart
//       1605 unless HKLM\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\{code}
//       is there (the 32-bit view, where the MSI keeps Edge's record); 1603, nothing removed,
//       unless the old Edge's executable exists, as the Edge installer it runs refuses without
//       it; else removes the browser's application folder and the record (keep_record=1 in
//       C:\vexmoor-test\msiexec.ini leaves the record, as an interrupted uninstall does).
// Anything else: 1639, an invalid command line.
#include <windows.h>

#include <string>

#include "standin.h"

namespace {

const std::wstring uninstall_key = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::wstring browser_folder = L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application";
const std::wstring legacy_edge_file = L"C:\\Windows\\SystemApps\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\\MicrosoftEdge.exe";

bool record_exists(const std::wstring& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

void delete_record(const std::wstring& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return;
    RegDeleteTreeW(opened, nullptr);
    RegCloseKey(opened);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_64KEY, 0);
}

}  // namespace

int main()
{
    if (!standin::in_test_world())
        return 100;
    standin::record_call("msiexec");
    const auto arguments = standin::arguments();
    if (arguments.size() != 4 || arguments[0] != L"/x" || arguments[2] != L"/qn" || arguments[3] != L"/norestart")
        return 1639;
    const std::wstring key = uninstall_key + arguments[1];
    if (!record_exists(key))
        return 1605;
    const bool legacy = standin::exists(legacy_edge_file);
    standin::record_line("msiexec.legacy", legacy ? "found" : "none");
    if (!legacy)
        return 1603;
    standin::remove_tree(browser_folder);
    if (standin::setting_int(standin::settings("msiexec"), "keep_record", 0) == 0)
        delete_record(key);
    return 0;
}
