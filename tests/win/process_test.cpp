// Child processes through the Windows layer, against real children under Wine.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/command_line.h"
#include "platform/run_error.h"
#include "platform/win32/environment.h"
#include "platform/win32/handles.h"
#include "platform/win32/process.h"
#include "platform/win32/unicode.h"
#include "tests/win/support.h"

namespace vexmoor::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using win32::run_process;

ProcessRequest capture_out(std::vector<std::string> argv)
{
    ProcessRequest request;
    request.argv = std::move(argv);
    request.out = Stream::capture;
    return request;
}

std::vector<std::string> echo(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{helper("echo_args")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// A child that runs on by itself says it has finished by making this file.
bool appears_within_30_seconds(const std::string& path)
{
    for (int tick = 0; tick < 300; ++tick) {
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(100);
    }
    return false;
}

TEST(ProcessArguments, EveryArgumentReachesTheChildUnchanged)
{
    const std::vector<std::string> cases{
        "",
        "plain",
        "two words",
        "tab\there",
        R"(say "hi")",
        R"(")",
        R"("")",
        R"(trailing\)",
        R"(trailing\\)",
        R"(C:\Program Files (x86)\)",
        R"(back\"quote)",
        R"(back\\"quote)",
        R"(a\\b\c)",
        "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x99\x82",
    };
    for (const auto& argument : cases) {
        SCOPED_TRACE("argument [" + argument + "]");
        const auto argv = echo({argument, "after"});
        const auto result = run_process(capture_out(argv));
        EXPECT_EQ(result.exit_status, 0u);
        EXPECT_THAT(echoed_arguments(result.out), ElementsAreArray(argv));
    }
}

TEST(ProcessArguments, ProgramPathWithSpacesAndParenthesesStarts)
{
    const Scratch scratch;
    const std::string program = scratch.folder(R"(Program Files (x86)\Echo Tool)") + "\\echo args.exe";
    copy_file(helper("echo_args"), program);

    const std::vector<std::string> argv{program, "one"};
    const auto result = run_process(capture_out(argv));
    EXPECT_THAT(echoed_arguments(result.out), ElementsAreArray(argv));
}

TEST(ProcessOutput, BothStreamsCapturedAtOnceNeverStallTheChild)
{
    constexpr std::size_t mebibytes = 8;
    auto request = capture_out({helper("flood"), std::to_string(mebibytes)});
    request.err = Stream::capture;

    const auto result = run_process(request);

    EXPECT_EQ(result.exit_status, 0u);
    EXPECT_EQ(result.out.size(), mebibytes << 20);
    EXPECT_EQ(result.err.size(), mebibytes << 20);
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), 'o'), static_cast<std::ptrdiff_t>(result.out.size()));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), 'e'), static_cast<std::ptrdiff_t>(result.err.size()));
}

// Past the bound the child is still read to its end, so it is never left blocked on a full
// pipe, and the caller gets a clear error rather than a partial output.
TEST(ProcessOutput, MoreThanTheBoundIsDrainedAndReportedAsAnError)
{
    auto request = capture_out({helper("flood"), "65"});
    request.err = Stream::capture;

    try {
        run_process(request);
        FAIL() << "65 MiB on each stream were accepted";
    } catch (const RunError& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("printed more on its output than can be held (at most 64 MiB)"));
    }
}

TEST(ProcessOutput, OneCapturedStreamIsReadToItsEnd)
{
    auto request = capture_out({helper("flood"), "2"});
    request.err = Stream::discard;

    const auto result = run_process(request);

    EXPECT_EQ(result.exit_status, 0u);
    EXPECT_EQ(result.out.size(), std::size_t{2} << 20);
    EXPECT_TRUE(result.err.empty());
}

// Another program of the user's that finds a child's output pipe (anyone can list \\.\pipe\) and
// takes it first must not end the run, nor get anything into the output. This one squats at the
// moment that race is decided: it names the pipe through our end, as the listing would, opens
// that name and writes into it, and makes a further instance under it.
class PipeSquatter {
public:
    PipeSquatter() { win32::watch_output_pipes(&squat); }
    PipeSquatter(const PipeSquatter&) = delete;
    PipeSquatter& operator=(const PipeSquatter&) = delete;
    ~PipeSquatter()
    {
        win32::watch_output_pipes(nullptr);
        taken().clear();
    }

    // What the squatter got hold of: an open end of the run's pipe, or an instance of its own.
    static std::size_t held() { return taken().size(); }
    static int pipes_seen() { return seen(); }

private:
    static std::vector<win32::UniqueHandle>& taken()
    {
        static std::vector<win32::UniqueHandle> handles;
        return handles;
    }
    static int& seen()
    {
        static int count = 0;
        return count;
    }

    static void squat(HANDLE ours)
    {
        ++seen();
        alignas(FILE_NAME_INFO) unsigned char buffer[1024];
        if (!GetFileInformationByHandleEx(ours, FileNameInfo, buffer, sizeof(buffer)))
            return;
        const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buffer);
        const std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
        if (name.empty() || name == L"\\")
            return;
        const std::wstring path = L"\\\\.\\pipe" + name;
        auto client = win32::own_file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (client) {
            DWORD written = 0;
            WriteFile(client.get(), "planted", 7, &written, nullptr);
            taken().push_back(std::move(client));
        }
        if (auto instance = win32::own_file(CreateNamedPipeW(path.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE,
                                                             PIPE_UNLIMITED_INSTANCES, 4096, 0, 0, nullptr)))
            taken().push_back(std::move(instance));
    }
};

TEST(ProcessOutput, APipeSquatterNeitherEndsTheRunNorWritesIntoItsOutput)
{
    const PipeSquatter squatter;
    auto request = capture_out({helper("flood"), "1"});
    request.err = Stream::capture;

    const auto result = run_process(request);

    EXPECT_EQ(PipeSquatter::pipes_seen(), 2);
    EXPECT_EQ(PipeSquatter::held(), 0u);
    EXPECT_EQ(result.exit_status, 0u);
    EXPECT_EQ(result.out, std::string(std::size_t{1} << 20, 'o'));
    EXPECT_EQ(result.err, std::string(std::size_t{1} << 20, 'e'));
}

// What the child sees of its start-up record and its standard handles. A stream not
// redirected must reach the child as no handle at all; a discarded one as the null device.
TEST(ProcessStartup, ChildSeesTheRequestedShowStateAndStreams)
{
    struct Case {
        bool hidden;
        Stream out;
        Stream err;
        const char* report;
    };
    const Case cases[] = {
        {true, Stream::capture, Stream::inherit, "show=yes,0 out=pipe err=none\n"},
        {false, Stream::capture, Stream::discard, "show=no,-1 out=pipe err=char\n"},
        {true, Stream::discard, Stream::capture, "show=yes,0 out=char err=pipe\n"},
        {false, Stream::capture, Stream::capture, "show=no,-1 out=pipe err=pipe\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        ProcessRequest request;
        request.argv = {helper("startup_info")};
        request.hidden = c.hidden;
        request.out = c.out;
        request.err = c.err;

        const auto result = run_process(request);

        EXPECT_EQ(c.out == Stream::capture ? result.out : result.err, c.report);
    }
}

// Our own current folder is wherever we were started from, often the user's Downloads, where
// a DLL that a child looks for in its current folder could wait. Programs and interpreter lines
// alike start in the system folder instead.
TEST(ProcessStartup, EveryChildStartsInTheSystemFolderWhateverOursIs)
{
    const Scratch scratch;
    wchar_t system_folder[MAX_PATH];
    ASSERT_NE(GetSystemDirectoryW(system_folder, MAX_PATH), 0u);
    wchar_t ours[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, ours), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(win32::widen(scratch.folder("Downloads")).c_str()));

    const auto program = run_process(capture_out({helper("current_folder")}));
    ProcessRequest line;
    line.shell_line = "cd";
    line.out = Stream::capture;
    const auto interpreter = run_process(line);

    SetCurrentDirectoryW(ours);
    const std::string expected = win32::narrow(system_folder);
    EXPECT_EQ(program.out, expected);
    EXPECT_EQ(interpreter.out, expected + "\r\n");
}

TEST(ProcessExit, StatusIsTheChildsOwnFullValue)
{
    for (const std::uint32_t status : {0u, 1u, 255u, 256u, 65535u, 0x7FFFFFFFu, 0xC0000409u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(status);
        ProcessRequest request;
        request.argv = {helper("exit_with"), std::to_string(status)};
        EXPECT_EQ(run_process(request).exit_status, status);
    }
}

TEST(ProcessExit, ChildNotWaitedForRunsOnAfterTheCallReturns)
{
    const Scratch scratch;
    const std::string gate = scratch.path() + "\\gate";
    const std::string done = scratch.path() + "\\done";
    ProcessRequest request;
    request.argv = {helper("wait_for_gate"), gate, done};
    request.wait = false;

    // The child ends with 3 unless it sees the gate, which only opens after the call.
    EXPECT_EQ(run_process(request).exit_status, 0u);
    scratch.file("gate");

    EXPECT_TRUE(appears_within_30_seconds(done)) << "the child never saw the gate";
}

// A wait with a limit ends at the limit; the child runs on by itself.
TEST(ProcessExit, AWaitWithALimitEndsThereAndTheChildRunsOn)
{
    const Scratch scratch;
    const std::string gate = scratch.path() + "\\gate";
    const std::string done = scratch.path() + "\\done";
    ProcessRequest request;
    request.argv = {helper("wait_for_gate"), gate, done};
    request.wait_limit_seconds = 1;

    const auto result = run_process(request);
    EXPECT_TRUE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0u);
    scratch.file("gate");

    EXPECT_TRUE(appears_within_30_seconds(done)) << "the child did not run on";

    request.argv = {helper("exit_with"), "7"};
    request.wait_limit_seconds = 30;
    const auto ended = run_process(request);
    EXPECT_FALSE(ended.timed_out);
    EXPECT_EQ(ended.exit_status, 7u);
}

TEST(ProcessStart, ProgramThatCannotBeStartedIsAStartError)
{
    const Scratch scratch;
    const std::string programs[] = {
        scratch.path() + "\\missing.exe",
        scratch.file("not a program.exe", "plain text, not an executable"),
    };
    for (const auto& program : programs) {
        SCOPED_TRACE(program);
        ProcessRequest request;
        request.argv = {program, "argument"};
        try {
            run_process(request);
            ADD_FAILURE() << "started";
        } catch (const StartError& error) {
            EXPECT_THAT(error.what(), HasSubstr(program));
            EXPECT_THAT(error.what(), HasSubstr("(error "));
        }
    }
}

ProcessRequest shell_line(std::string line)
{
    ProcessRequest request;
    request.shell_line = std::move(line);
    request.out = Stream::capture;
    return request;
}

TEST(ProcessShellLine, RemovesAFolderWhosePathHoldsSpacesAndParentheses)
{
    const Scratch scratch;
    const std::string temp = scratch.folder(R"(Program Files (x86)\Microsoft\Temp)");
    scratch.file(R"(Program Files (x86)\Microsoft\Temp\inner\file.txt)");
    const std::string decoy = scratch.file(R"(Program Files (x86)\Microsoft\keep.txt)");

    const auto result = run_process(shell_line("rmdir /q /s \"" + temp + "\""));

    EXPECT_EQ(result.exit_status, 0u);
    EXPECT_EQ(GetFileAttributesA(temp.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(decoy.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A line that begins with a quoted program and holds further quotes is where the
// interpreter's quote stripping bites: its arguments must come back as written.
TEST(ProcessShellLine, InterpreterGetsTheLineIntact)
{
    const Scratch scratch;
    const std::string program = scratch.folder(R"(Program Files (x86)\Echo Tool)") + "\\echo args.exe";
    copy_file(helper("echo_args"), program);

    const auto quoted = run_process(shell_line(join_command_line({program, "a (b)", "c d"})));
    EXPECT_THAT(echoed_arguments(quoted.out), ElementsAreArray({program, std::string("a (b)"), std::string("c d")}));

    const auto built_in = run_process(shell_line(R"(echo "C:\A (x86)\b c" "two")"));
    EXPECT_EQ(built_in.out, "\"C:\\A (x86)\\b c\" \"two\"\r\n");
}

// The user's environment can point ComSpec anywhere without elevation: the line still runs
// through Windows's own interpreter.
TEST(ProcessShellLine, RunsThroughTheSystemsInterpreterWhateverComSpecNames)
{
    const Scratch scratch;
    const std::string planted = scratch.folder("planted") + "\\cmd.exe";
    copy_file(helper("echo_args"), planted);
    const std::string system_comspec = win32::environment_variable("ComSpec").value_or("");
    SetEnvironmentVariableW(L"ComSpec", win32::widen(planted).c_str());

    const auto result = run_process(shell_line("echo from the interpreter"));

    SetEnvironmentVariableW(L"ComSpec", win32::widen(system_comspec).c_str());
    EXPECT_EQ(result.out, "from the interpreter\r\n");
}

TEST(ProcessShellLine, StatusIsTheLinesOwn)
{
    ProcessRequest request;
    request.shell_line = "exit /b 7";
    EXPECT_EQ(run_process(request).exit_status, 7u);
}

}  // namespace
}  // namespace vexmoor::test
