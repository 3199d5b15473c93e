// The known folders come from shell32, loaded from the system folder when first asked for (never
// at start-up, which stays as fast as a bare window): only a run needs them.
#include "platform/win32/windows_layout.h"

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <memory>

#include "platform/win32/system_views.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

using KnownFolderPathFn = decltype(&SHGetKnownFolderPath);

KnownFolderPathFn known_folder_path()
{
    // Stays loaded for the process's life, as the window's own use of shell32 does.
    static const HMODULE shell32 = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shell32)
        return nullptr;
    return reinterpret_cast<KnownFolderPathFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell32, "SHGetKnownFolderPath")));
}

// The folder as Windows records it for this process (a 32-bit one under WOW64 asks as such),
// whether or not anything is there, or empty when it cannot say.
std::string known_folder(const KNOWNFOLDERID& id)
{
    const KnownFolderPathFn get = known_folder_path();
    if (!get)
        return {};
    PWSTR path = nullptr;
    const HRESULT result = get(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(path, &CoTaskMemFree);
    return SUCCEEDED(result) && path ? narrow(path) : std::string();
}

bool on_64_bit_windows()
{
    if constexpr (sizeof(void*) == 8) {
        return true;
    } else {
        try {
            // Only under WOW64 does a 32-bit process see a native view beside its own.
            return !system_views().native_alias.empty();
        } catch (const std::exception&) {
            return false;
        }
    }
}

}  // namespace

WindowsLayout windows_layout()
{
    return {known_folder(FOLDERID_ProgramFilesX86), known_folder(FOLDERID_Windows), on_64_bit_windows()};
}

}  // namespace vexmoor::win32
