// shell32's functions, looked up in the system folder's shell32.dll the first time one is
// needed. Linked at load time, shell32 and the DLLs it brings (shcore, shlwapi and more) load
// before the window can show, for functions the window's start never calls; and mingw's linker
// cannot delay a DLL's load.
#pragma once

#include <windows.h>

namespace vexmoor::app {

// The address of shell32's export name. shell32 is loaded from the system folder alone at the
// first call and stays loaded. Throws std::runtime_error naming what could not be found.
FARPROC shell32_address(const char* name);

// shell32_function<decltype(ShellExecuteW)>("ShellExecuteW"): the type comes from the
// function's own declaration, so a call through the pointer is checked like a direct one.
template <typename Function>
Function* shell32_function(const char* name)
{
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(shell32_address(name)));
}

}  // namespace vexmoor::app
