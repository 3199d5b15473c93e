// The unattended modes' time limit, kept by a thread beside a run that may be blocked anywhere.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/win32/time_limit.h"

namespace vexmoor::test {
namespace {

void say(const char* words)
{
    std::fputs(words, stderr);
    std::fflush(stderr);
}

// Ends the process with 99 after a while: a limit that cannot end it fails its test rather than
// hang it.
void end_with_99_after_five_seconds()
{
    CloseHandle(CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            Sleep(5000);
            TerminateProcess(GetCurrentProcess(), 99);
            return 0;
        },
        nullptr, 0, nullptr));
}

// The run's own thread waits on something that never ends; the limit still ends the process,
// with its status, after its last words.
TEST(TimeLimitDeathTest, EndsAProcessWhoseThreadWaitsForeverWithItsStatus)
{
    EXPECT_EXIT(
        {
            const auto limit = win32::limit_time(1, 2, [] { say("where the run was\n"); });
            Sleep(INFINITE);
        },
        testing::ExitedWithCode(2), "where the run was");
}

// Gone before its time, the limit ends nothing: nothing of it shows before then.
TEST(TimeLimitDeathTest, NeverEndsAProcessBeforeItsTime)
{
    EXPECT_EXIT(
        {
            {
                const auto limit = win32::limit_time(3, 2, [] { say("stopped early\n"); });
                Sleep(1500);
            }
            say("the run ended by itself\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^the run ended by itself\n$");
}

// Last words that never end (a console in selection mode, a pipe nobody reads) end the process
// all the same once their time is up; so does a run whose thread holds the loader lock, which
// ExitProcess would wait for and no new thread can start without.
TEST(TimeLimitDeathTest, EndsTheProcessWhateverHoldsItsLastWordsUp)
{
    EXPECT_EXIT(
        {
            end_with_99_after_five_seconds();
            const auto limit = win32::limit_time(
                1, 2,
                [] {
                    say("writing to a caller that takes nothing\n");
                    Sleep(INFINITE);
                },
                300);
            Sleep(INFINITE);
        },
        testing::ExitedWithCode(2), "writing to a caller that takes nothing");
    EXPECT_EXIT(
        {
            using LockLoaderLock = LONG(WINAPI*)(ULONG flags, ULONG* state, ULONG_PTR* cookie);
            const auto lock_loader_lock = reinterpret_cast<LockLoaderLock>(reinterpret_cast<void (*)()>(
                GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrLockLoaderLock")));
            if (!lock_loader_lock)
                std::exit(98);
            end_with_99_after_five_seconds();
            const auto limit = win32::limit_time(1, 2, [] { say("said while the loader was locked\n"); }, 300);
            Sleep(200);  // both threads past their start, which takes the loader lock
            ULONG_PTR cookie = 0;
            lock_loader_lock(0, nullptr, &cookie);
            Sleep(INFINITE);
        },
        testing::ExitedWithCode(2), "");
}

}  // namespace
}  // namespace vexmoor::test
