// Hidden start-up settings for console tools.
#include "platform/win32/hide_console.h"

namespace vexmoor::win32 {

STARTUPINFOW hide_console()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    return startup;
}

}  // namespace vexmoor::win32
