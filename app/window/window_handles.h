// RAII owners for the GDI and user objects and the DLL the window holds, in the same shape as
// the kernel handle owners of the Windows layer.
#pragma once

#include <windows.h>

#include "platform/win32/handles.h"

namespace vexmoor::app {

struct FontTraits {
    using Handle = HFONT;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { DeleteObject(handle); }
};

struct IconTraits {
    using Handle = HICON;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { DestroyIcon(handle); }
};

struct ModuleTraits {
    using Handle = HMODULE;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { FreeLibrary(handle); }
};

using UniqueFont = win32::Owner<FontTraits>;
using UniqueIcon = win32::Owner<IconTraits>;
using UniqueModule = win32::Owner<ModuleTraits>;

}  // namespace vexmoor::app
