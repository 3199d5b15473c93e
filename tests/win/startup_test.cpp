// What start-up asks of Windows without linking shell32: its functions looked up at first use,
// the shortcut that spares splitting a command line that names the program alone, and the
// rights check, each against shell32's own answer.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/startup/elevation.h"
#include "app/startup/program_alone.h"
#include "app/startup/shell32.h"
#include "platform/win32/unicode.h"

namespace vexmoor::test {
namespace {

std::wstring system_shell32()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length) + L"\\shell32.dll";
}

// Some of these forward to other DLLs, so the address is compared with what the system
// folder's shell32 itself answers for the name.
TEST(Shell32Functions, EachTheProgramUsesResolvesAsTheSystemFoldersShell32Exports)
{
    for (const char* name : {"CommandLineToArgvW", "ShellExecuteW", "SHGetKnownFolderPath"}) {
        SCOPED_TRACE(name);
        const FARPROC found = app::shell32_address(name);
        const HMODULE system = GetModuleHandleW(system_shell32().c_str());
        ASSERT_NE(system, nullptr);
        EXPECT_NE(found, nullptr);
        EXPECT_EQ(found, GetProcAddress(system, name));
    }
}

TEST(Shell32Functions, CallsThroughTheTypedPointerReachTheRealFunction)
{
    const auto split = app::shell32_function<decltype(CommandLineToArgvW)>("CommandLineToArgvW");
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(split(LR"(vexmoor.exe /log "C:\a b.log")", &count),
                                                                 &LocalFree);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(arguments.get()[2], LR"(C:\a b.log)");
}

TEST(Shell32Functions, AMissingFunctionIsAnErrorNamingIt)
{
    try {
        app::shell32_address("NoSuchFunctionInShell32");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("shell32.dll has no NoSuchFunctionInShell32"));
    }
}

// The shortcut may only ever skip a split that would find no argument; where it does not
// skip, Windows must find one, or the shortcut is narrower than it needs to be.
TEST(HoldsOnlyTheProgram, AgreesWithWindowsSplitter)
{
    const wchar_t* const lines[] = {
        L"vexmoor.exe",
        L"vexmoor.exe \t ",
        LR"("C:\Program Files\Vexmoor\vexmoor.exe")",
        LR"("C:\Program Files\Vexmoor\vexmoor.exe"   )",
        LR"("C:\Program Files\Vexmoor\vexmoor.exe /quiet)",
        L"vexmoor.exe /quiet",
        L"vexmoor.exe\t/quiet",
        L"vexmoor.exe \"\"",
        LR"("C:\Program Files\Vexmoor\vexmoor.exe" --elevated)",
        LR"("C:\Program Files\Vexmoor\vexmoor.exe"/quiet)",
        L"\"\" /quiet",
    };
    for (const wchar_t* line : lines) {
        SCOPED_TRACE(win32::narrow(line));
        int count = 0;
        const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(CommandLineToArgvW(line, &count), &LocalFree);
        ASSERT_TRUE(arguments);
        EXPECT_EQ(holds_only_the_program(line), count == 1);
    }
}

TEST(AdministratorRights, TheCheckAnswersAsShell32sIsUserAnAdmin)
{
    EXPECT_EQ(app::has_administrator_rights(), IsUserAnAdmin() != FALSE);
}

}  // namespace
}  // namespace vexmoor::test
