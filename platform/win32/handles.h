// RAII owners for the kernel, find and registry handles this layer opens.
#pragma once

#include <windows.h>

#include <utility>

namespace vexmoor::win32 {

// One owner shape for every handle kind: the traits say what "none" is and how to close.
template <typename Traits>
class Owner {
public:
    using Handle = typename Traits::Handle;

    Owner() = default;
    explicit Owner(Handle handle) : handle_(handle) {}
    Owner(Owner&& other) noexcept : handle_(std::exchange(other.handle_, Traits::none())) {}
    Owner& operator=(Owner&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.handle_, Traits::none()));
        return *this;
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    ~Owner() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::none(); }
    void reset(Handle handle = Traits::none())
    {
        if (handle_ != Traits::none())
            Traits::close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = Traits::none();
};

// Process, thread, pipe and file handles. CreateFileW reports failure as INVALID_HANDLE_VALUE
// rather than NULL: own_file maps it to an empty owner.
struct KernelTraits {
    using Handle = HANDLE;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { CloseHandle(handle); }
};

struct FindTraits {
    using Handle = HANDLE;
    static Handle none() { return INVALID_HANDLE_VALUE; }
    static void close(Handle handle) { FindClose(handle); }
};

struct KeyTraits {
    using Handle = HKEY;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { RegCloseKey(handle); }
};

using UniqueHandle = Owner<KernelTraits>;
using UniqueFind = Owner<FindTraits>;
using UniqueKey = Owner<KeyTraits>;

// CreateFileW's failure value as an empty owner, so callers test one way.
inline UniqueHandle own_file(HANDLE handle)
{
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace vexmoor::win32
