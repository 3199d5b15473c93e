// Test child: waits (at most 30 s) for the file GATE to appear, then creates DONE and ends
// with 0; without the gate it ends with 3 and creates nothing. A parent that waits for this
// child before opening the gate therefore gets status 3 and never sees DONE.
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
    for (int tick = 0; tick < 300; ++tick) {
        if (GetFileAttributesW(argv[1]) != INVALID_FILE_ATTRIBUTES) {
            const HANDLE done = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            if (done == INVALID_HANDLE_VALUE)
                return 4;
            CloseHandle(done);
            return 0;
        }
        Sleep(100);
    }
    return 3;
}
