#include "app/startup/elevation.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/startup/shell32.h"

namespace vexmoor::app {
namespace {

constexpr std::wstring_view relaunch_marker = L"--elevated";

// The exe's own path, however long.
std::wstring own_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

// What shell32's IsUserAnAdmin asks, without loading shell32: whether the token counts as a
// member of Administrators. Under UAC an administrator's unelevated token holds the group for
// denial only, so it does not.
bool has_administrator_rights()
{
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    BOOL member = FALSE;
    return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
           CheckTokenMembership(nullptr, administrators, &member) && member;
}

void relaunch_elevated()
{
    // ShellExecute may hand the verb to a shell extension, which needs COM on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto shell_execute = shell32_function<decltype(ShellExecuteW)>("ShellExecuteW");
    // Nothing can be done about a refused prompt or a failed start: the answer is not looked at.
    shell_execute(nullptr, L"runas", own_path().c_str(), std::wstring(relaunch_marker).c_str(), nullptr,
                  SW_SHOWNORMAL);
    ExitProcess(0);
}

void report_missing_rights()
{
    MessageBoxW(nullptr,
                L"Vexmoor needs administrator rights to remove Microsoft Edge, and Windows did not "
                L"grant them.\n\nStart Vexmoor again from an administrator account.",
                L"Vexmoor", MB_OK | MB_ICONERROR);
}

}  // namespace vexmoor::app
