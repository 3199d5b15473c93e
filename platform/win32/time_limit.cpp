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
    ThreadTimeLimit(int seconds, std::function<int()> at_limit)
        : milliseconds_(static_cast<DWORD>(seconds) * 1000), at_limit_(std::move(at_limit))
    {
        stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (stop_)
            thread_.reset(CreateThread(nullptr, 0, &ThreadTimeLimit::wait, this, 0, nullptr));
        if (!thread_)
            throw RunError("cannot keep the run's time limit: " + error_text(GetLastError()));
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
        // TerminateProcess, not ExitProcess: the run's thread may hold any lock where it waits,
        // and the detach routines ExitProcess runs would wait on it.
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(limit.at_limit_()));
        return 0;
    }

    DWORD milliseconds_;
    std::function<int()> at_limit_;
    UniqueHandle stop_;
    UniqueHandle thread_;
};

}  // namespace

std::unique_ptr<TimeLimit> limit_time(int seconds, std::function<int()> at_limit)
{
    return std::make_unique<ThreadTimeLimit>(seconds, std::move(at_limit));
}

}  // namespace vexmoor::win32
