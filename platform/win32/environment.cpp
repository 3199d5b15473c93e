// Environment variables, read through Windows.
#include "platform/win32/environment.h"

#include <windows.h>

#include "platform/win32/unicode.h"

namespace vexmoor::win32 {

std::optional<std::string> environment_variable(const std::string& name)
{
    const std::wstring wide_name = widen(name);
    std::wstring value(64, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>(std::string());
        // Too small: length is the size needed, terminator included. The variable may grow
        // between calls, hence the loop.
        if (length >= value.size()) {
            value.resize(length);
            continue;
        }
        value.resize(length);
        return narrow(value);
    }
}

}  // namespace vexmoor::win32
