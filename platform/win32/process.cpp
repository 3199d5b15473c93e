// Child processes: command line, environment, start-up record, handles, output capture, exit status.
#include "platform/win32/process.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/command_line.h"
#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/win32/answering_wait.h"
#include "platform/win32/child_environment.h"
#include "platform/win32/handles.h"
#include "platform/win32/hide_console.h"
#include "platform/win32/ntdll.h"
#include "platform/win32/system_views.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

struct Command {
    std::string program;  // started by this exact path: never through the program search
    std::string line;
};

// The interpreter's own rule for /c: when the rest of the line starts with a quote and holds
// more than one pair, it drops that quote and the last one. Wrapping the line in one more
// pair therefore hands it over intact, however many quoted paths it holds; Wine's cmd strips
// them the same way.
// Always Windows's own interpreter, never what ComSpec names: the user's environment
// (HKCU\Environment) overrides ComSpec without elevation, and so does AutoRun under
// HKCU\Software\Microsoft\Command Processor, which /d turns off. We run elevated.
Command shell_command(const std::string& line)
{
    const std::string interpreter = join_path(system_folder(), "cmd.exe");
    return {interpreter, interpreter_command_line(interpreter, line)};
}

Command command_for(const ProcessRequest& request)
{
    if (!request.shell_line.empty())
        return shell_command(request.shell_line);
    if (request.argv.empty())
        throw StartError("cannot start a child: no program given");
    return {request.argv.front(), join_command_line(request.argv)};
}

SECURITY_ATTRIBUTES inheritable()
{
    return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

// What one read of a captured stream takes at most, and what its pipe holds before the child waits.
constexpr DWORD read_size = 64 * 1024;

// One output stream of the child: the end it writes to, and ours when we read it.
struct StreamEnds {
    UniqueHandle child;
    UniqueHandle ours;
};

OutputPipeWatcher pipe_watcher = nullptr;

// The native names, which no Win32 header here declares.
constexpr ULONG open_existing = 1;          // FILE_OPEN
constexpr ULONG create_new = 2;             // FILE_CREATE
constexpr ULONG synchronous = 0x20;         // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG non_directory_only = 0x40;  // FILE_NON_DIRECTORY_FILE
constexpr ULONG inherit = 0x2;              // OBJ_INHERIT
constexpr ULONG byte_stream = 0;            // FILE_PIPE_BYTE_STREAM_TYPE, _MODE
constexpr ULONG blocking = 0;               // FILE_PIPE_QUEUE_OPERATION

bool succeeded(NTSTATUS status)
{
    return status >= 0;
}

// Attributes that name nothing: the object is the one root stands for, or one with no name in it.
OBJECT_ATTRIBUTES unnamed(HANDLE root, ULONG attributes = 0)
{
    static UNICODE_STRING no_name{};
    OBJECT_ATTRIBUTES result{};
    result.Length = sizeof(result);
    result.RootDirectory = root;
    result.ObjectName = &no_name;
    result.Attributes = attributes;
    return result;
}

// A pipe for one captured stream, made as Windows's own CreatePipe makes one: with no name, in the
// pipe file system's root, its other end opened relative to ours. Nothing but our handle reaches
// it, so no other program can take its one instance before the child's end is opened, nor write
// into it or read it. A named pipe, however random its name, can be listed and opened first.
// Our end reads overlapped (CreatePipe's does not), so that both streams and the child are waited
// for together on this thread; the child's end is a plain synchronous one, as a program expects
// its output to be. Our end is not inheritable: a child holding it would keep the pipe open after
// the writer ends.
StreamEnds capture_pipe()
{
    const NtCalls& nt = nt_calls();
    if (!nt.create_file || !nt.create_named_pipe_file || !nt.status_to_dos_error)
        throw RunError("cannot make a pipe for a child's output: ntdll lacks the calls for it");
    const auto failed = [&](const char* what, NTSTATUS status) {
        return RunError(std::string("cannot ") + what + " for a child's output: " +
                        error_text(nt.status_to_dos_error(status)));
    };

    wchar_t root_name[] = L"\\Device\\NamedPipe\\";
    UNICODE_STRING root_path{sizeof(root_name) - sizeof(wchar_t), sizeof(root_name), root_name};
    OBJECT_ATTRIBUTES attributes = unnamed(nullptr);
    attributes.ObjectName = &root_path;
    IO_STATUS_BLOCK status_block{};
    HANDLE handle = nullptr;
    NTSTATUS status = nt.create_file(&handle, GENERIC_READ | SYNCHRONIZE, &attributes, &status_block, nullptr, 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, open_existing, synchronous, nullptr, 0);
    if (!succeeded(status))
        throw failed("open the pipe file system", status);
    const UniqueHandle root(handle);

    // Inbound only: the child's end may write and nothing else. The timeout is CreatePipe's; only
    // a wait for a free instance would use it, and nothing can name this pipe to wait for it.
    attributes = unnamed(root.get());
    LARGE_INTEGER timeout{};
    timeout.QuadPart = -120LL * 10'000'000;
    status = nt.create_named_pipe_file(&handle, GENERIC_READ | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, &attributes,
                                       &status_block, FILE_SHARE_WRITE, create_new, 0, byte_stream, byte_stream,
                                       blocking, 1, read_size, 0, &timeout);
    if (!succeeded(status))
        throw failed("make a pipe", status);
    UniqueHandle ours(handle);
    if (pipe_watcher)
        pipe_watcher(ours.get());

    attributes = unnamed(ours.get(), inherit);
    status = nt.create_file(&handle, GENERIC_WRITE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &status_block,
                            nullptr, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, open_existing,
                            synchronous | non_directory_only, nullptr, 0);
    if (!succeeded(status))
        throw failed("open a pipe", status);
    return {UniqueHandle(handle), std::move(ours)};
}

StreamEnds open_stream(Stream stream)
{
    auto attributes = inheritable();
    switch (stream) {
    case Stream::inherit:
        return {};
    case Stream::discard: {
        auto null_device = own_file(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                                                OPEN_EXISTING, 0, nullptr));
        if (!null_device)
            throw_error({"cannot open the null device"}, GetLastError());
        return {std::move(null_device), {}};
    }
    case Stream::capture:
        return capture_pipe();
    }
    return {};
}

// The list of handles a child may inherit. Without it every inheritable handle of ours
// would leak into every child, and a leaked pipe end keeps a pipe open for as long as that
// child lives.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles))
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        if (!InitializeProcThreadAttributeList(list(), 1, 0, &size))
            throw_error({"cannot prepare a child's handle list"}, GetLastError());
        if (!UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            const DWORD error = GetLastError();
            DeleteProcThreadAttributeList(list());
            throw_error({"cannot prepare a child's handle list"}, error);
        }
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;
    ~InheritedHandles() { DeleteProcThreadAttributeList(list()); }

    LPPROC_THREAD_ATTRIBUTE_LIST list() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()); }

private:
    std::vector<HANDLE> handles_;  // the attribute points into this, so it lives as long
    std::vector<unsigned char> storage_;
};

// More than any tool the run starts prints by far; what a child prints past it is read and dropped.
constexpr std::size_t output_limit = 64 * 1024 * 1024;

// One captured stream read to its end, a piece at a time, overlapped. Reading goes on past the
// limit, and past a failed allocation, so the child is never left blocked on a full pipe; what
// went wrong is kept for the caller instead of thrown.
class Drain {
public:
    // pipe: none when the stream is not captured.
    explicit Drain(HANDLE pipe) : pipe_(pipe)
    {
        if (!pipe_)
            return;
        event_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!event_)
            throw_error({"cannot start reading a child's output"}, GetLastError());
        buffer_.resize(read_size);
        read_on();
    }
    Drain(const Drain&) = delete;
    Drain& operator=(const Drain&) = delete;
    // A read still under way writes into this object: it is called off, and its end waited for.
    ~Drain()
    {
        if (!pending_)
            return;
        CancelIoEx(pipe_, &overlapped_);
        DWORD count = 0;
        GetOverlappedResult(pipe_, &overlapped_, &count, TRUE);
    }

    // A read is under way; event() is signalled when it ends.
    bool reading() const { return pending_; }
    HANDLE event() const { return event_.get(); }

    // The read under way has ended: its bytes are taken and the next one started.
    void read_ended() noexcept
    {
        pending_ = false;
        DWORD count = 0;
        if (GetOverlappedResult(pipe_, &overlapped_, &count, FALSE) && count > 0) {
            take(count);
            read_on();
        }
    }

    std::string bytes;
    bool overflowed = false;

private:
    // Takes what the pipe holds now and leaves one read under way, until the child's end closes
    // (or the pipe fails, which ends the stream as well).
    void read_on() noexcept
    {
        for (;;) {
            overlapped_ = {};
            overlapped_.hEvent = event_.get();
            if (!ReadFile(pipe_, buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr, &overlapped_)) {
                pending_ = GetLastError() == ERROR_IO_PENDING;
                return;
            }
            DWORD count = 0;
            if (!GetOverlappedResult(pipe_, &overlapped_, &count, FALSE) || count == 0)
                return;
            take(count);
        }
    }

    void take(DWORD count) noexcept
    {
        if (overflowed)
            return;
        if (bytes.size() + count > output_limit) {
            overflowed = true;
            std::string().swap(bytes);
            return;
        }
        try {
            bytes.append(buffer_.data(), count);
        } catch (...) {
            overflowed = true;
            std::string().swap(bytes);
        }
    }

    HANDLE pipe_;
    UniqueHandle event_;
    std::vector<char> buffer_;
    OVERLAPPED overlapped_{};
    bool pending_ = false;
};

std::string drained(Drain& drain, const char* stream, const std::string& command_line)
{
    if (drain.overflowed) {
        throw_run_error({command_line, " printed more on its ", stream, " than can be held (at most ", std::to_string(output_limit >> 20), " MiB)"});
    }
    return std::move(drain.bytes);
}

// Both pipes are read at once, on this thread: the child may fill one while we wait on the
// other, and would then stall for ever.
void read_output(Drain& out, Drain& err)
{
    for (;;) {
        Drain* reading[2] = {};
        HANDLE events[2] = {};
        std::size_t count = 0;
        for (Drain* drain : {&out, &err}) {
            if (drain->reading()) {
                reading[count] = drain;
                events[count++] = drain->event();
            }
        }
        if (count == 0)
            return;
        if (const auto ended = wait_answering({events, count}, INFINITE))
            reading[*ended]->read_ended();
    }
}

}  // namespace

void watch_output_pipes(OutputPipeWatcher watcher)
{
    pipe_watcher = watcher;
}

ProcessResult run_process(const ProcessRequest& request)
{
    const bool shell = !request.shell_line.empty();
    const Command command = command_for(request);
    // Never our own environment: it holds the user's variables, which a .NET profiler
    // (COR_PROFILER) or a module path would turn into code of theirs running elevated.
    const std::wstring& environment = child_environment();
    StreamEnds out = open_stream(request.out);
    StreamEnds err = open_stream(request.err);

    STARTUPINFOEXW startup{};
    if (request.hidden || shell) {
        startup.StartupInfo = hide_console();
    } else {
        startup.StartupInfo.cb = sizeof(STARTUPINFOW);
    }
    std::vector<HANDLE> inherit;
    for (const auto* ends : {&out, &err}) {
        if (ends->child)
            inherit.push_back(ends->child.get());
    }
    std::optional<InheritedHandles> inherited;
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (!inherit.empty()) {
        // A stream left alone gets no handle at all: we are a windowed program with none to give.
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = nullptr;
        startup.StartupInfo.hStdOutput = out.child.get();
        startup.StartupInfo.hStdError = err.child.get();
        startup.StartupInfo.cb = sizeof(STARTUPINFOEXW);
        inherited.emplace(std::move(inherit));
        startup.lpAttributeList = inherited->list();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    const std::wstring program = widen(command.program);
    std::wstring line = widen(command.line);
    // Never the folder we were started from, which is often the user's Downloads: a tool or the
    // installer that looks for a DLL in its current folder would find one of theirs there. The
    // system folder as every child names it: under WOW64 a 64-bit child finds its own there.
    const std::wstring current_folder = widen(system_views().system_folder);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, inherited.has_value(), flags,
                        const_cast<wchar_t*>(environment.c_str()), current_folder.c_str(), &startup.StartupInfo,
                        &started)) {
        throw StartError("cannot start " + command.line + ": " + error_text(GetLastError()));
    }
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    // Our copies of the child's ends go at once, or the pipes would never report their end.
    out.child.reset();
    err.child.reset();

    // A child we do not wait for runs on alone; its process and thread handles close here.
    if (!request.wait && !shell)
        return {};
    Drain out_bytes(out.ours.get());
    Drain err_bytes(err.ours.get());
    read_output(out_bytes, err_bytes);
    const DWORD limit = request.wait_limit_seconds > 0 ? static_cast<DWORD>(request.wait_limit_seconds) * 1000 : INFINITE;
    const HANDLE child = process.get();
    if (!wait_answering({&child, 1}, limit)) {
        ProcessResult running;
        running.timed_out = true;
        return running;
    }
    DWORD status = 0;
    if (!GetExitCodeProcess(process.get(), &status))
        throw_error({"cannot read the exit status of ", command.line}, GetLastError());
    return {status, drained(out_bytes, "output", command.line), drained(err_bytes, "error output", command.line)};
}

}  // namespace vexmoor::win32
