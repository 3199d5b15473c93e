// Test child: writes N MiB of 'o' to standard output and N MiB of 'e' to error output,
// alternating in small chunks, so a parent that reads one stream to its end before the
// other leaves this child blocked on a full pipe.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const long mebibytes = std::strtol(argv[1], nullptr, 10);
    char out[4096];
    char err[4096];
    FillMemory(out, sizeof(out), 'o');
    FillMemory(err, sizeof(err), 'e');
    const HANDLE out_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err_handle = GetStdHandle(STD_ERROR_HANDLE);
    for (long chunk = 0; chunk < mebibytes * 256; ++chunk) {
        DWORD written = 0;
        if (!WriteFile(out_handle, out, sizeof(out), &written, nullptr) ||
            !WriteFile(err_handle, err, sizeof(err), &written, nullptr))
            return 3;
    }
    return 0;
}
