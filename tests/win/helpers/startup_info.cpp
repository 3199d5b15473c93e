// Test child: reports the start-up record and standard handles it was given, as
// "show=<flag>,<state> out=<kind> err=<kind>\n", on whichever of its outputs is a pipe. A pipe
// that the child would have to write to overlapped is "overlapped pipe": a program writing to it as
// to any output, with no OVERLAPPED of its own, gets wrong counts or errors from Windows.
#include <windows.h>
#include <winternl.h>

#include <string>

namespace {

bool synchronous(HANDLE handle)
{
    using Query = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, ULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    constexpr ULONG mode_information = 16;            // FileModeInformation
    constexpr ULONG synchronous_modes = 0x10 | 0x20;  // FILE_SYNCHRONOUS_IO_ALERT, _NONALERT
    IO_STATUS_BLOCK status{};
    ULONG mode = 0;
    return query && query(handle, &status, &mode, sizeof(mode), mode_information) >= 0 && (mode & synchronous_modes);
}

std::string kind_of(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return "none";
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
        return synchronous(handle) ? "pipe" : "overlapped pipe";
    case FILE_TYPE_CHAR:
        return "char";
    case FILE_TYPE_DISK:
        return "disk";
    default:
        return "other";
    }
}

}  // namespace

int main()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool uses_show = startup.dwFlags & STARTF_USESHOWWINDOW;
    const std::string report = "show=" + std::string(uses_show ? "yes," : "no,") +
                               std::to_string(uses_show ? startup.wShowWindow : -1) + " out=" + kind_of(out) +
                               " err=" + kind_of(err) + "\n";
    const HANDLE target = GetFileType(out) == FILE_TYPE_PIPE ? out : err;
    DWORD written = 0;
    WriteFile(target, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    return 0;
}
