#include "platform/win32/time_limit.h"

#include <windows.h>

#include <utility>

#include "platform/run_error.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

class ThreadTimeLimit final : public TimeLimit {
public:
    ThreadTimeLimit(int seconds, int status, std::function<void()> last_words, DWORD words_milliseconds)
        : milliseconds_(static_cast<DWORD>(seconds) * 1000),
          status_(status),
          last_words_(std::move(last_words)),
          words_milliseconds_(words_milliseconds)
    {
        stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (stop_)
            thread_.reset(CreateThread(nullptr, 0, &ThreadTimeLimit::wait, this, 0, nullptr));
        if (!thread_)
            throw_error({"cannot keep the run's time limit"}, GetLastError());
    }
    ThreadTimeLimit(const ThreadTimeLimit&) = delete;
    ThreadTimeLimit& operator=(const ThreadTimeLimit&) = delete;

    // Past the limit the thread ends the process itself, so this wait always ends.
    ~ThreadTimeLimit() override
    {
        SetEvent(stop_.get());
        WaitForSingleObject(thread_.get(), INFINITE);
    }

private:
    static DWORD WINAPI wait(void* self)
    {
        auto& limit = *static_cast<ThreadTimeLimit*>(self);
        if (WaitForSingleObject(limit.stop_.get(), limit.milliseconds_) != WAIT_TIMEOUT)
            return 0;
        // The last words go to the log and to the caller, whose console may be in selection mode
        // or whose pipe nobody reads: on a thread of their own they can hold nothing up. One that
        // cannot start (the run's thread holds the loader lock) says nothing.
        const UniqueHandle words(CreateThread(nullptr, 0, &ThreadTimeLimit::say_last_words, self, 0, nullptr));
        if (words)
            WaitForSingleObject(words.get(), limit.words_milliseconds_);
        // TerminateProcess, not ExitProcess: the run's thread may hold any lock where it waits,
        // the loader's among them, and ExitProcess takes that one before anything else.
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(limit.status_));
        return 0;
    }

    static DWORD WINAPI say_last_words(void* self)
    {
        static_cast<ThreadTimeLimit*>(self)->last_words_();
        return 0;
    }

    DWORD milliseconds_;
    int status_;
    std::function<void()> last_words_;
    DWORD words_milliseconds_;
    UniqueHandle stop_;
    UniqueHandle thread_;
};

}  // namespace

std::unique_ptr<TimeLimit> limit_time(int seconds, int status, std::function<void()> last_words,
                                      DWORD words_milliseconds)
{
    return std::make_unique<ThreadTimeLimit>(seconds, status, std::move(last_words), words_milliseconds);
}

}  // namespace vexmoor::win32
