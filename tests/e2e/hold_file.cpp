// Keeps files or folders of the simulated installation open with no sharing at all, as a
// program that has them in use would, so that nothing else can delete or rename them meanwhile.
//   hold_file PATH...
// Writes C:\vexmoor-test\held once every one is open, then waits until C:\vexmoor-test\release
// exists (at most five minutes) and lets go. Acts only inside a simulated installation.
#include <windows.h>

namespace {

bool exists(const wchar_t* path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (!exists(L"C:\\vexmoor-test-world"))
        return 100;
    if (argc < 2)
        return 2;
    // Let go when the process ends.
    for (int i = 1; i < argc; ++i) {
        if (CreateFileW(argv[i], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr) ==
            INVALID_HANDLE_VALUE)
            return 3;
    }
    const HANDLE held = CreateFileW(L"C:\\vexmoor-test\\held", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 4;
    CloseHandle(held);
    for (int waited = 0; waited < 3000 && !exists(L"C:\\vexmoor-test\\release"); ++waited)
        Sleep(100);
    return 0;
}
