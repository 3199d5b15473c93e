// WOW64 detection and the native system folder's alias.
#include "platform/win32/system_views.h"

#include <windows.h>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

// IsWow64Process2 (Windows 10 1709 and later) also answers for x86 on ARM64; IsWow64Process is
// all that older Windows has. Both are looked up, so the exe still starts where one is missing.
bool under_wow64()
{
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    using IsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    if (const auto is_wow64_2 = reinterpret_cast<IsWow64Process2Fn>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "IsWow64Process2")))) {
        USHORT process_machine = IMAGE_FILE_MACHINE_UNKNOWN;
        USHORT native_machine = IMAGE_FILE_MACHINE_UNKNOWN;
        if (is_wow64_2(GetCurrentProcess(), &process_machine, &native_machine))
            return process_machine != IMAGE_FILE_MACHINE_UNKNOWN;
    }
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, BOOL*);
    const auto is_wow64 =
        reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "IsWow64Process")));
    BOOL wow64 = FALSE;
    return is_wow64 && is_wow64(GetCurrentProcess(), &wow64) && wow64;
}

std::string folder_from(UINT(WINAPI* get)(LPWSTR, UINT), const char* what)
{
    wchar_t buffer[MAX_PATH];
    const UINT length = get(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        throw_error({"cannot find the ", what}, GetLastError());
    return narrow(std::wstring_view(buffer, length));
}

SystemViews find_views()
{
    SystemViews views;
    views.system_folder = folder_from(GetSystemDirectoryW, "system folder");
    // Sysnative is no folder on disk: the file system redirector answers to it for 32-bit
    // processes only, which is exactly when it is needed.
    if (under_wow64())
        views.native_alias = join_path(folder_from(GetSystemWindowsDirectoryW, "Windows folder"), "Sysnative");
    return views;
}

}  // namespace

const SystemViews& system_views()
{
    static const SystemViews views = find_views();
    return views;
}

std::string system_folder()
{
    const SystemViews& views = system_views();
    return views.native_alias.empty() ? views.system_folder : views.native_alias;
}

std::wstring native_wide_path(const std::string& path)
{
    return widen(native_path(system_views(), path));
}

}  // namespace vexmoor::win32
