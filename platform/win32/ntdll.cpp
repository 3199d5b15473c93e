#include "platform/win32/ntdll.h"

namespace vexmoor::win32 {
namespace {

template <typename Function>
void look_up(HMODULE ntdll, const char* name, Function& function)
{
    // The step through void (*)() avoids GCC's warning about casts between mismatched function
    // types.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, name)));
}

}  // namespace

const NtCalls& nt_calls()
{
    static const NtCalls calls = [] {
        NtCalls found;
        if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
            look_up(ntdll, "NtCreateFile", found.create_file);
            look_up(ntdll, "NtCreateNamedPipeFile", found.create_named_pipe_file);
            look_up(ntdll, "NtDeleteKey", found.delete_key);
            look_up(ntdll, "NtDeleteValueKey", found.delete_value_key);
            look_up(ntdll, "NtSetInformationFile", found.set_information_file);
            look_up(ntdll, "RtlNtStatusToDosError", found.status_to_dos_error);
        }
        return found;
    }();
    return calls;
}

}  // namespace vexmoor::win32
