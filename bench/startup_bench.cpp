// Start-up: from process start to the window ready for input (its log view present and a
// message round trip answered), for the program and for a floor program, alternated; and the
// time to each of start-up's phases, read from the marks both leave in their window's extra
// bytes: the program's entry, the window created, the controls placed, the window shown; and,
// after ready, the first paint done (no part of the window or its controls left to draw).
//   startup_bench PROGRAM FLOOR [RUNS]
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/window/startup_marks.h"

namespace {

using vexmoor::app::StartupMark;

constexpr int mark_count = static_cast<int>(StartupMark::count);

double ticks_per_ms()
{
    static const double per_ms = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    return per_ms;
}

LONGLONG now_ticks()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

struct Target {
    std::wstring exe;
    const wchar_t* title;
};

// Milliseconds from process start: at each mark, then ready for input, then painted; last the
// peak working set once painted, in MiB.
using Launch = std::array<double, mark_count + 3>;
constexpr int ready_for_input = mark_count;
constexpr int painted = mark_count + 1;
constexpr int working_set = mark_count + 2;

BOOL CALLBACK note_unpainted(HWND child, LPARAM unpainted)
{
    if (GetUpdateRect(child, nullptr, FALSE))
        *reinterpret_cast<bool*>(unpainted) = true;
    return TRUE;
}

bool drawn(HWND root)
{
    bool unpainted = GetUpdateRect(root, nullptr, FALSE);
    EnumChildWindows(root, note_unpainted, reinterpret_cast<LPARAM>(&unpainted));
    return !unpainted;
}

// The marks, as milliseconds after start. The performance counter is the machine's, the same
// in every process.
void read_marks(HWND root, LONGLONG start, Launch& launch)
{
    for (int i = 0; i < mark_count; ++i) {
        LARGE_INTEGER mark;
        mark.LowPart = static_cast<DWORD>(GetWindowLongW(root, i * 8));
        mark.HighPart = GetWindowLongW(root, i * 8 + 4);
        launch[i] = static_cast<double>(mark.QuadPart - start) / ticks_per_ms();
    }
}

// False when the program could not start or its window never became ready.
bool time_start(const Target& target, Launch& launch)
{
    std::wstring command = L"\"" + target.exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const LONGLONG start = now_ticks();
    if (!CreateProcessW(target.exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start %ls: error %lu\n", target.exe.c_str(), GetLastError());
        return false;
    }
    bool ready = false;
    while (static_cast<double>(now_ticks() - start) / ticks_per_ms() < 20000) {
        HWND root = FindWindowW(nullptr, target.title);
        HWND log = root ? FindWindowExW(root, nullptr, L"RICHEDIT50W", nullptr) : nullptr;
        DWORD_PTR answer;
        if (log && IsWindowVisible(root) &&
            SendMessageTimeoutW(root, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) {
            launch[ready_for_input] = static_cast<double>(now_ticks() - start) / ticks_per_ms();
            read_marks(root, start, launch);
            while (!drawn(root) && static_cast<double>(now_ticks() - start) / ticks_per_ms() < 20000)
                Sleep(1);
            launch[painted] = static_cast<double>(now_ticks() - start) / ticks_per_ms();
            PROCESS_MEMORY_COUNTERS memory{};
            memory.cb = sizeof memory;
            GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
            launch[working_set] = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
            ready = true;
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

double median_at(const std::vector<Launch>& launches, int phase)
{
    std::vector<double> values;
    for (const auto& launch : launches)
        values.push_back(launch[phase]);
    return median(values);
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
    const int runs = argc > 3 ? std::max(10, _wtoi(argv[3])) : 21;

    Launch warm;
    time_start(program, warm);  // warm the file cache and Wine's DLLs for both
    time_start(floor, warm);
    std::vector<Launch> program_runs, floor_runs;
    for (int i = 0; i < runs; ++i) {
        Launch p, f;
        if (!time_start(program, p) || !time_start(floor, f))
            return 1;
        program_runs.push_back(p);
        floor_runs.push_back(f);
    }
    const double program_ms = median_at(program_runs, ready_for_input);
    const double floor_ms = median_at(floor_runs, ready_for_input);
    const double ratio = program_ms / floor_ms;
    std::printf("startup\tprogram median %.1f ms, floor median %.1f ms (%d runs each)\tratio %.2f\tgoal <= 1.30\t%s\n",
                program_ms, floor_ms, runs, ratio, ratio <= 1.3 ? "met" : "MISSED");
    // Where the time goes: each phase's median, from process start, program against floor.
    const char* phases[] = {"the program's entry", "the window created", "the controls placed", "the window shown",
                            "ready for input", "the first paint done"};
    for (int phase = 0; phase <= painted; ++phase) {
        const double p = median_at(program_runs, phase);
        const double f = median_at(floor_runs, phase);
        std::printf("startup: to %s\tprogram %.1f ms, floor %.1f ms, from process start (medians)\t%+.1f ms\tno goal\t\n",
                    phases[phase], p, f, p - f);
    }
    std::printf("startup: peak working set once painted\tprogram %.1f MiB, floor %.1f MiB (medians)\t%+.1f MiB\tno goal\t\n",
                median_at(program_runs, working_set), median_at(floor_runs, working_set),
                median_at(program_runs, working_set) - median_at(floor_runs, working_set));
    return 0;
}
