// Test child: prints its environment block as it received it, one "NAME=value" entry a line,
// in UTF-8.
#include <windows.h>

#include <string>

int main()
{
    wchar_t* block = GetEnvironmentStringsW();
    if (!block)
        return 2;
    std::string report;
    for (const wchar_t* entry = block; *entry; entry += lstrlenW(entry) + 1) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, entry, -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, entry, -1, utf8.data(), size, nullptr, nullptr);
        utf8.pop_back();  // the terminator
        report += utf8 + '\n';
    }
    FreeEnvironmentStringsW(block);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    return 0;
}
