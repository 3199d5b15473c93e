// Test child: reports the start-up record and standard handles it was given, as
// "show=<flag>,<state> out=<kind> err=<kind>\n", on whichever of its outputs is a pipe.
#include <windows.h>

#include <string>

namespace {

std::string kind_of(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return "none";
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
        return "pipe";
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
    const HANDLE target = kind_of(out) == "pipe" ? out : err;
    DWORD written = 0;
    WriteFile(target, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    return 0;
}
