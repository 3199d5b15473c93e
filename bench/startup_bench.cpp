// Start-up: from process start to the window ready for input (its log view present and a
// message round trip answered), for the program and for a floor program, alternated.
//   startup_bench PROGRAM FLOOR [RUNS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double now_ms()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Target {
    std::wstring exe;
    const wchar_t* title;
};

// Milliseconds to ready, or a negative number when the window never became ready.
double time_start(const Target& target)
{
    std::wstring command = L"\"" + target.exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const double start = now_ms();
    if (!CreateProcessW(target.exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start %ls: error %lu\n", target.exe.c_str(), GetLastError());
        return -1;
    }
    double ready = -1;
    while (now_ms() - start < 20000) {
        HWND root = FindWindowW(nullptr, target.title);
        HWND log = root ? FindWindowExW(root, nullptr, L"RICHEDIT50W", nullptr) : nullptr;
        DWORD_PTR answer;
        if (log && IsWindowVisible(root) &&
            SendMessageTimeoutW(root, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) {
            ready = now_ms() - start;
            PostMessageW(root, WM_CLOSE, 0, 0);
            break;
        }
        Sleep(1);
    }
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ready;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM FLOOR [RUNS]\n");
        return 2;
    }
    const Target program{argv[1], L"Vexmoor - 5/07/2024 - Brindlecote"};
    const Target floor{argv[2], L"Vexmoor floor"};
    const int runs = argc > 3 ? std::max(10, _wtoi(argv[3])) : 11;

    time_start(program);  // warm the file cache and Wine's DLLs for both
    time_start(floor);
    std::vector<double> program_ms, floor_ms;
    for (int i = 0; i < runs; ++i) {
        const double p = time_start(program);
        const double f = time_start(floor);
        if (p < 0 || f < 0)
            return 1;
        program_ms.push_back(p);
        floor_ms.push_back(f);
    }
    const double ratio = median(program_ms) / median(floor_ms);
    std::printf("startup\tprogram median %.1f ms, floor median %.1f ms (%d runs each)\tratio %.2f\tgoal <= 1.30\t%s\n",
                median(program_ms), median(floor_ms), runs, ratio, ratio <= 1.3 ? "met" : "MISSED");
    return 0;
}
