#include "app/startup/shell32.h"

#include <stdexcept>
#include <string>

#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"

namespace vexmoor::app {
namespace {

struct LibraryTraits {
    using Handle = HMODULE;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { FreeLibrary(handle); }
};

struct Loaded {
    win32::Owner<LibraryTraits> library;
    DWORD error = ERROR_SUCCESS;  // why it did not load, kept for every later call
};

HMODULE shell32()
{
    // From the system folder only: a shell32.dll beside a downloaded exe must never load.
    static const Loaded loaded = [] {
        Loaded out;
        out.library.reset(LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (!out.library)
            out.error = GetLastError();
        return out;
    }();
    if (!loaded.library)
        throw std::runtime_error("Could not load shell32.dll from the system folder: " +
                                 win32::error_text(loaded.error));
    return loaded.library.get();
}

}  // namespace

FARPROC shell32_address(const char* name)
{
    const FARPROC found = GetProcAddress(shell32(), name);
    if (!found)
        throw std::runtime_error(std::string("shell32.dll has no ") + name + ": " +
                                 win32::error_text(GetLastError()));
    return found;
}

}  // namespace vexmoor::app
