// Figures for one removal run and for its walks, measured inside a simulated installation.
//   run_bench overhead RESOURCE_DIR EXPECTED_CHILDREN   a full run with stand-ins that answer at once
//   run_bench tasks N                                   task-folder walk over N files, then N with 1% Edge's
//   run_bench apps N                                    system-apps walk over N folders, then N with 1% Edge's
//   run_bench profiles N                                /check's look over N/2, then N profiles of 200 shortcuts
//   run_bench classes N                                 /check's look over N/2, then N keys in a user's Classes
//   run_bench log N                                     N lines appended to the real log view
//   run_bench window PROGRAM                            the program's window through one whole run
//   run_bench window-peak PROGRAM                       the same, printing only its peak working set
// Refuses to act outside a simulated installation: it removes what the run removes.
#include <windows.h>

#include <psapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window/log_view.h"
#include "bench/timing_system.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_system.h"
#include "removal/end_state.h"
#include "removal/remove_edge.h"
#include "removal/stages.h"

namespace vexmoor::bench {

double now_seconds()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

namespace {

struct NullLog final : ProgressLog {
    void clear() override {}
    void append(std::string_view, std::string_view) override {}
    void define_tag(std::string_view, std::string_view) override {}
    void refresh() override {}
};

void make_file(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

int overhead(const std::string& resource_dir, int expected_children)
{
    TimingSystem system(make_win32_system());
    NullLog log;
    const double start = now_seconds();
    try {
        // The run copies each installer it finds into the resource folder, as the program does.
        const auto copy_installer = [&](const std::string& installer, const std::string& name) {
            const std::string copy = resource_dir + "\\" + name;
            if (!CopyFileW(win32::widen(installer).c_str(), win32::widen(copy).c_str(), FALSE))
                throw std::runtime_error("cannot copy " + installer + " to " + copy);
            return copy;
        };
        remove_edge(system, log, copy_installer, [] { return true; });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the run ended early: %s\n", error.what());
        return 1;
    }
    const double wall = now_seconds() - start;
    const double own = wall - system.pause_seconds - system.child_seconds;
    const double share = own / wall;
    std::printf("run overhead\t%.0f ms of %.0f ms (pauses %.0f ms, children %.0f ms)\t%.1f %%\tgoal <= 5 %%\t%s\n",
                own * 1000, wall * 1000, system.pause_seconds * 1000, system.child_seconds * 1000, share * 100,
                verdict(share <= 0.05));
    std::printf("children started\t%d\t%d\tgoal = %d\t%s\n", system.children, system.children, expected_children,
                verdict(system.children == expected_children));
    return 0;
}

// Items below top in groups of a hundred, laid out once and then changed only where the next
// measurement needs it: under Wine, making tens of thousands of folders takes minutes, while
// walking them takes seconds. Item i is Edge's when the layout matches and i % 100 == 50.
class Layout {
public:
    // folders: the items are folders (with a file inside), else files.
    Layout(std::wstring top, bool folders, std::wstring edge_prefix)
        : top_(std::move(top)), folders_(folders), edge_prefix_(std::move(edge_prefix))
    {
        remove();
        CreateDirectoryW(top_.c_str(), nullptr);
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    ~Layout() { remove(); }

    // Brings the layout to count items, 1 % of them Edge's when matching: makes what is
    // missing, renames what is there under the other name, removes what lies beyond count.
    void arrange(int count, bool matching)
    {
        if (items_.size() < static_cast<std::size_t>(count))
            items_.resize(static_cast<std::size_t>(count), Item::absent);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item want = matching && i % 100 == 50 ? Item::edge : Item::plain;
            if (i >= static_cast<std::size_t>(count))
                want = Item::absent;
            const Item have = items_[i];
            if (want == have)
                continue;
            if (have == Item::absent)
                make(i, want);
            else if (want == Item::absent)
                unmake(i, have);
            else
                MoveFileW(path(i, have).c_str(), path(i, want).c_str());
            items_[i] = want;
        }
    }

    // After a stage ran: what it removed is made again by the next arrange.
    void note_removals()
    {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] != Item::absent && GetFileAttributesW(path(i, items_[i]).c_str()) == INVALID_FILE_ATTRIBUTES)
                items_[i] = Item::absent;
        }
    }

private:
    enum class Item : char { absent, plain, edge };

    std::wstring group(std::size_t i) const { return top_ + L"\\group" + std::to_wstring(i / 100); }
    std::wstring path(std::size_t i, Item item) const
    {
        return group(i) + L"\\" + (item == Item::edge ? edge_prefix_ : L"Item") + std::to_wstring(i);
    }

    void make(std::size_t i, Item item)
    {
        CreateDirectoryW(group(i).c_str(), nullptr);
        if (folders_) {
            CreateDirectoryW(path(i, item).c_str(), nullptr);
            make_file(path(i, item) + L"\\AppxManifest.xml");
        } else {
            make_file(path(i, item));
        }
    }

    void unmake(std::size_t i, Item item)
    {
        if (folders_) {
            DeleteFileW((path(i, item) + L"\\AppxManifest.xml").c_str());
            RemoveDirectoryW(path(i, item).c_str());
        } else {
            DeleteFileW(path(i, item).c_str());
        }
    }

    void remove()
    {
        if (auto windows = make_win32_system(); windows->exists(win32::narrow(top_)))
            windows->remove_tree(win32::narrow(top_));
        items_.clear();
    }

    std::wstring top_;
    bool folders_;
    std::wstring edge_prefix_;
    std::vector<Item> items_;
};

// Seconds for one stage over count items: the least of five rounds over the same layout. The
// least is the round the rest of this shared machine disturbed least.
template <typename Stage>
double time_stage(Stage stage, Layout& layout, int count, bool matching)
{
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        layout.arrange(count, matching);
        TimingSystem system(make_win32_system(), true);
        NullLog log;
        const double start = now_seconds();
        stage(system, log);
        times.push_back(now_seconds() - start);
        layout.note_removals();
    }
    return *std::min_element(times.begin(), times.end());
}

int scale(const char* what, int count)
{
    const bool tasks = std::string(what) == "tasks";
    const std::wstring top = tasks ? L"C:\\Windows\\System32\\Tasks\\VexmoorBench" : L"C:\\Windows\\SystemApps\\VexmoorBench";
    const std::wstring edge_prefix = tasks ? L"MicrosoftEdgeBench" : L"Microsoft.MicrosoftEdgeBench";
    const auto stage = [&](System& system, ProgressLog& log) {
        if (tasks)
            remove_autostart_tasks_services(system, log, decide_what_stays(system));
        else
            remove_files_and_folders(system, log);
    };
    Layout layout(top, !tasks, edge_prefix);
    const double base = time_stage(stage, layout, 0, false);
    // In the order that makes each item about once: both kinds at the smaller size, then both
    // at the larger; switching kinds renames 1 % of the items.
    const int half_count = count / 2;
    const double none_half = time_stage(stage, layout, half_count, false) - base;
    const double edge_half = time_stage(stage, layout, half_count, true) - base;
    const double edge_full = time_stage(stage, layout, count, true) - base;
    const double none_full = time_stage(stage, layout, count, false) - base;
    for (const bool matching : {false, true}) {
        const double half = matching ? edge_half : none_half;
        const double full = matching ? edge_full : none_full;
        const double growth = full / half;
        std::printf("walk %s, %s\t%d items %.0f ms, %d items %.0f ms\t%.2fx\tgoal <= 2.2x\t%s\n",
                    tasks ? "task files" : "system app folders", matching ? "1 % Edge's" : "none Edge's", half_count,
                    half * 1000, count, full * 1000, growth, verdict(growth <= 2.2));
    }
    return 0;
}

// A shortcut's bytes as the shell saves them for target.
std::string shortcut_bytes(const std::wstring& target, const std::wstring& scratch)
{
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return {};
    link->SetPath(target.c_str());
    link->SetArguments(L"--profile-directory=Default --app-id=faolnafnngnfdaknnbpnkhgohbobgegn");
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        file->Save(scratch.c_str(), TRUE);
        file->Release();
    }
    link->Release();
    std::string bytes;
    HANDLE saved = CreateFileW(scratch.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (saved != INVALID_HANDLE_VALUE) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(saved, buffer, sizeof buffer, &got, nullptr) && got > 0)
            bytes.append(buffer, got);
        CloseHandle(saved);
    }
    DeleteFileW(scratch.c_str());
    return bytes;
}

void write_bytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// /check's look (the end state, its two children answered at once) over profiles each holding 200
// shortcuts in its Start Menu, 2 of them the browser's: how it grows from count / 2 profiles to
// count, against the look with none of them.
int profiles_scale(int count)
{
    CoInitialize(nullptr);
    const std::string edge = shortcut_bytes(L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge_proxy.exe",
                                            L"C:\\vexmoor-bench-edge.lnk");
    const std::string other = shortcut_bytes(L"C:\\Program Files\\Contoso\\Contoso.exe", L"C:\\vexmoor-bench-other.lnk");
    if (edge.empty() || other.empty()) {
        std::fprintf(stderr, "run_bench: the shell made no shortcut\n");
        return 1;
    }
    constexpr int per_profile = 200;
    const auto profile = [](int i) { return L"C:\\Users\\VexmoorBench" + std::to_wstring(i); };
    const auto make_profiles = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            std::wstring folder = profile(i);
            for (const wchar_t* step : {L"", L"\\AppData", L"\\Roaming", L"\\Microsoft", L"\\Windows", L"\\Start Menu",
                                        L"\\Programs"}) {
                folder += step;
                CreateDirectoryW(folder.c_str(), nullptr);
            }
            for (int j = 0; j < per_profile; ++j)
                write_bytes(folder + L"\\App" + std::to_wstring(j) + L".lnk", j % 100 == 50 ? edge : other);
        }
    };
    // The least of three looks: the one the rest of this shared machine disturbed least. Gives the
    // seconds and the browser's shortcuts the look named.
    const auto look = [] {
        double least = 1e9;
        std::size_t shortcuts = 0;
        for (int round = 0; round < 3; ++round) {
            TimingSystem system(make_win32_system(), true);
            const double start = now_seconds();
            const auto found = edge_left(system, true);
            least = std::min(least, now_seconds() - start);
            shortcuts = static_cast<std::size_t>(
                std::count_if(found.left.begin(), found.left.end(), [](const Leftover& item) {
                    return item.what == "Shortcut" && item.name.find("VexmoorBench") != std::string::npos;
                }));
        }
        return std::pair{least, shortcuts};
    };
    const int half = count / 2;
    const auto [base, none] = look();
    make_profiles(0, half);
    const auto [half_seconds, half_found] = look();
    make_profiles(half, count);
    const auto [full_seconds, full_found] = look();
    for (int i = 0; i < count; ++i)
        make_win32_system()->remove_tree(win32::narrow(profile(i)));
    const double growth = (full_seconds - base) / (half_seconds - base);
    const bool all_found = none == 0 && half_found == static_cast<std::size_t>(half) * 2 &&
                           full_found == static_cast<std::size_t>(count) * 2;
    std::printf("check, Start Menu shortcuts\t%d profiles of %d shortcuts %.0f ms, %d profiles %.0f ms (none: %.0f ms)%s"
                "\t%.2fx\tgoal <= 2.2x\t%s\n",
                half, per_profile, (half_seconds - base) * 1000, count, (full_seconds - base) * 1000, base * 1000,
                all_found ? "" : ", NOT ALL FOUND", growth, verdict(all_found && growth <= 2.2));
    return 0;
}

// Keys at the top of the user's Classes, as a PC's are: two in five file types whose Open with
// names the program ID two places on, the rest program IDs with a command; 1 % of them Edge's (a
// user's MSEdgeHTM.<suffix>, and the file type that names it).
class ClassesLayout {
public:
    ClassesLayout() { arrange(0); }
    ClassesLayout(const ClassesLayout&) = delete;
    ClassesLayout& operator=(const ClassesLayout&) = delete;
    ~ClassesLayout() { arrange(0); }

    void arrange(int count)
    {
        for (; made_ < count; ++made_)
            make(made_);
        for (; made_ > count; --made_)
            RegDeleteTreeW(classes(), name(made_ - 1).c_str());
    }

private:
    static HKEY classes()
    {
        static HKEY key = [] {
            HKEY opened = nullptr;
            RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                            nullptr);
            return opened;
        }();
        return key;
    }
    static bool is_file_type(int i) { return i % 5 < 2; }
    static bool is_edges(int i) { return i % 100 == 53; }
    static std::wstring program_id(int i)
    {
        return (is_edges(i) ? L"MSEdgeHTM.VXB" : L"VexmoorBench.Doc") + std::to_wstring(i);
    }
    static std::wstring name(int i) { return is_file_type(i) ? L".vxb" + std::to_wstring(i) : program_id(i); }

    static void set(HKEY key, const wchar_t* subkey, const wchar_t* value, const std::wstring& text)
    {
        HKEY made = nullptr;
        if (RegCreateKeyExW(key, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExW(made, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(made);
    }

    static void make(int i)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(classes(), name(i).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        if (is_file_type(i)) {
            set(key, L"OpenWithProgids", program_id(i + 3).c_str(), L"");
        } else {
            const std::wstring program = is_edges(i)
                                             ? LR"("C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe")"
                                             : LR"("C:\Program Files\Contoso\contoso.exe")";
            set(key, L"shell\\open\\command", nullptr, program + LR"( "%1")");
        }
        RegCloseKey(key);
    }

    int made_ = 0;
};

// /check's look, as its children answer at once, over a user's Classes of count keys: the least
// of five rounds, less the look over none.
int classes(int count)
{
    ClassesLayout layout;
    const auto look = [&](int keys) {
        layout.arrange(keys);
        std::vector<double> times;
        for (int round = 0; round < 5; ++round) {
            TimingSystem system(make_win32_system(), true);
            const double start = now_seconds();
            edge_left(system, true);
            times.push_back(now_seconds() - start);
        }
        return *std::min_element(times.begin(), times.end());
    };
    const double base = look(0);
    const int half_count = count / 2;
    const double half = look(half_count) - base;
    const double full = look(count) - base;
    const double growth = full / half;
    std::printf("check, Classes keys\t%d keys %.0f ms, %d keys %.0f ms (the look over none %.0f ms)\t%.2fx\tgoal <= "
                "2.2x\t%s\n",
                half_count, half * 1000, count, full * 1000, base * 1000, growth, verdict(growth <= 2.2));
    return 0;
}

double peak_working_set_mib()
{
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    return static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

LRESULT CALLBACK plain_window(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(window, message, w, l);
}

int log_lines(int count)
{
    auto rich_edit = app::load_rich_edit();
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = plain_window;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"VexmoorLogBench";
    RegisterClassW(&window_class);
    HWND root = CreateWindowExW(0, window_class.lpszClassName, L"log bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                816, 539, nullptr, nullptr, window_class.hInstance, nullptr);
    HWND view = app::create_log_view(root, 1);
    MoveWindow(view, 0, 80, 800, 400, TRUE);
    app::LogView log(view, [] { return false; });
    log.define_tag("green", "#008000");
    const double before_mib = peak_working_set_mib();

    std::vector<double> block_seconds;
    double block_start = now_seconds();
    for (int i = 1; i <= count; ++i) {
        const std::string line = " Task: \\Microsoft\\Edge\\MicrosoftEdgeUpdateTaskMachineCore" + std::to_string(i) + "\n";
        log.append(line, i % 10 == 0 ? "green" : "");
        log.refresh();
        if (i % 1000 == 0) {
            block_seconds.push_back(now_seconds() - block_start);
            block_start = now_seconds();
        }
    }
    const double peak_mib = peak_working_set_mib();
    DestroyWindow(root);

    const double growth = block_seconds.back() / block_seconds.front();
    std::printf("log appends\tfirst 1000 %.0f ms, last 1000 %.0f ms (%d lines)\t%.2fx\tgoal <= 1.5x\t%s\n",
                block_seconds.front() * 1000, block_seconds.back() * 1000, count, growth, verdict(growth <= 1.5));
    // Wine's RichEdit holding a log 250 times a real run's: its figure, not the program's, and
    // one no run comes near. The real run's is the window run's row.
    std::printf("peak working set, %d log lines\tWine's RichEdit holding them (%.1f MiB with the empty view)\t%.1f "
                "MiB\tno goal\t\n",
                count, before_mib, peak_mib);
    return 0;
}

// The log view's text, asked of the program's window: the run answers between its lines.
std::wstring text_of(HWND view)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(view, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(view, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 10000,
                             &copied))
        return {};
    text.resize(copied);
    return text;
}

// "Finished!" as a line of its own: the world's forged Run value shows the word inside its line.
bool finished(const std::wstring& log)
{
    return log.find(L"\nFinished!") != std::wstring::npos;
}

struct WindowRun {
    double ready_mib = 0;  // the peak once the window was ready, before Remove
    double peak_mib = 0;   // the peak at "Finished!"
    int lines = 0;
};

// What a person's run costs in memory: the program started, Remove pressed in its window, the
// run's log to "Finished!", then the peak working set of the whole process. Nothing when the run
// did not get there or could not be measured.
std::optional<WindowRun> measure_window_run(const std::wstring& program)
{
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start %ls: error %lu\n", program.c_str(), GetLastError());
        return std::nullopt;
    }
    const double start = now_seconds();
    HWND root = nullptr;
    HWND remove = nullptr;
    HWND view = nullptr;
    while (!(remove && view && IsWindowVisible(root)) && now_seconds() - start < 60) {
        Sleep(10);
        root = FindWindowW(nullptr, L"Vexmoor - 5/07/2024 - Brindlecote");
        remove = root ? FindWindowExW(root, nullptr, nullptr, L"Remove") : nullptr;
        view = root ? FindWindowExW(root, nullptr, L"RICHEDIT50W", nullptr) : nullptr;
    }
    // The window alone, before the run: the yardstick for the figure below.
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    WindowRun run;
    if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
        run.ready_mib = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
    std::wstring log;
    if (remove && view) {
        PostMessageW(remove, BM_CLICK, 0, 0);
        while (!finished(log) && now_seconds() - start < 300) {
            Sleep(200);
            log = text_of(view);
        }
    }
    const bool measured = GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
    if (root)
        PostMessageW(root, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!finished(log) || !measured || run.ready_mib == 0) {
        std::fprintf(stderr, "the window's run did not reach \"Finished!\" or could not be measured\n");
        return std::nullopt;
    }
    run.peak_mib = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
    run.lines = static_cast<int>(std::count(log.begin(), log.end(), L'\r'));
    return run;
}

// The run's memory against the window's own: under Wine a ready window holds some 24 MiB, most
// of it Wine's libraries, which a goal in MiB would measure more than the program.
int window_run(const std::wstring& program)
{
    const auto run = measure_window_run(program);
    if (!run)
        return 1;
    const double ratio = run->peak_mib / run->ready_mib;
    std::printf("peak working set, a real run\tthe program's window, Remove pressed, %d log lines to \"Finished!\": "
                "%.2f MiB against %.2f MiB once ready\t%.3f\tgoal <= 1.10\t%s\n",
                run->lines, run->peak_mib, run->ready_mib, ratio, verdict(ratio <= 1.10));
    return 0;
}

// The peak alone ("peak\t<MiB>"), for scripts/bench to set runs in different worlds side by side;
// the run's children print to the same console.
int window_peak(const std::wstring& program)
{
    const auto run = measure_window_run(program);
    if (!run)
        return 1;
    std::printf("peak\t%.2f\n", run->peak_mib);
    return 0;
}

}  // namespace
}  // namespace vexmoor::bench

int main(int argc, char** argv)
{
    using namespace vexmoor::bench;
    if (GetFileAttributesW(L"C:\\vexmoor-test-world") == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "run_bench: not a simulated installation (no C:\\vexmoor-test-world); nothing done\n");
        return 3;
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "overhead" && argc == 4)
        return overhead(argv[2], std::atoi(argv[3]));
    if ((mode == "tasks" || mode == "apps") && argc == 3)
        return scale(argv[1], std::atoi(argv[2]));
    if (mode == "profiles" && argc == 3)
        return profiles_scale(std::atoi(argv[2]));
    if (mode == "classes" && argc == 3)
        return classes(std::atoi(argv[2]));
    if (mode == "log" && argc == 3)
        return log_lines(std::atoi(argv[2]));
    if (mode == "window" && argc == 3)
        return window_run(vexmoor::win32::widen(argv[2]));
    if (mode == "window-peak" && argc == 3)
        return window_peak(vexmoor::win32::widen(argv[2]));
    std::fprintf(stderr, "usage: run_bench overhead RESOURCE_DIR EXPECTED | tasks N | apps N | profiles N | classes N | log N | window PROGRAM | window-peak PROGRAM\n");
    return 2;
}
