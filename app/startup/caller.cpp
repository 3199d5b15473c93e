#include "app/startup/caller.h"

#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <memory>

#include "app/startup/program_alone.h"
#include "app/startup/shell32.h"
#include "platform/win32/unicode.h"

namespace vexmoor::app {
namespace {

// A windowed program gets standard handles only when its caller redirected them; otherwise it
// borrows the console of the process that started it, if there is one.
HANDLE caller_output()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE)
        return out;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return nullptr;
    out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    return out == INVALID_HANDLE_VALUE ? nullptr : out;
}

}  // namespace

std::vector<std::string> program_arguments()
{
    // Most starts, Explorer's among them, give the program alone:
    // then there is nothing to split, and shell32 need not load for it.
    const wchar_t* const line = GetCommandLineW();
    if (holds_only_the_program(line))
        return {};
    const auto split = shell32_function<decltype(CommandLineToArgvW)>("CommandLineToArgvW");
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(split(line, &count), &LocalFree);
    std::vector<std::string> out;
    for (int i = 1; arguments && i < count; ++i)
        out.push_back(win32::narrow(arguments.get()[i]));
    return out;
}

void write_to_caller(std::string_view text)
{
    static const HANDLE out = caller_output();
    if (!out || text.empty())
        return;
    DWORD written = 0;
    DWORD mode = 0;
    // A console shows UTF-16 whatever its code page; a file or pipe gets the UTF-8 bytes.
    if (GetConsoleMode(out, &mode)) {
        try {
            const std::wstring wide = win32::widen(text);
            WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
            return;
        } catch (const std::exception&) {
            // Not WTF-8: the bytes as they are, rather than nothing.
        }
    }
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace vexmoor::app
