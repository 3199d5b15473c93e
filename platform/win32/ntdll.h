// The few ntdll calls that Win32 has no counterpart for, looked up at run time so that the
// import table stays plain. All are in every ntdll since NT 3.1.
#pragma once

#include <windows.h>
#include <winternl.h>

namespace vexmoor::win32 {

struct NtCalls {
    // Opens or creates relative to a handle (OBJECT_ATTRIBUTES.RootDirectory): the only way to
    // reach an entry through the folder that was checked rather than by its path again.
    NTSTATUS(NTAPI* create_file)
    (PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, PIO_STATUS_BLOCK status,
     PLARGE_INTEGER allocation, ULONG file_attributes, ULONG share, ULONG disposition, ULONG options, PVOID ea,
     ULONG ea_length) = nullptr;
    // Renames through the entry's handle to a name relative to a folder's handle
    // (FileRenameInformation). Wine's SetFileInformationByHandle(FileRenameInfo) refuses a
    // folder's handle there and reads a bare name as a path under the current folder.
    NTSTATUS(NTAPI* set_information_file)
    (HANDLE handle, PIO_STATUS_BLOCK status, PVOID information, ULONG length, ULONG information_class) = nullptr;
    // Makes a pipe with no name when given none relative to the pipe file system's root, as
    // Windows's own CreatePipe does; Win32's CreateNamedPipe always names it.
    NTSTATUS(NTAPI* create_named_pipe_file)
    (PHANDLE handle, ULONG access, POBJECT_ATTRIBUTES attributes, PIO_STATUS_BLOCK status, ULONG share,
     ULONG disposition, ULONG options, ULONG pipe_type, ULONG read_mode, ULONG completion_mode, ULONG max_instances,
     ULONG inbound_quota, ULONG outbound_quota, PLARGE_INTEGER default_timeout) = nullptr;
    // Takes a value name counted, as the registry holds it, NULs included.
    NTSTATUS(NTAPI* delete_value_key)(HANDLE key, UNICODE_STRING* name) = nullptr;
    // Deletes the key a handle holds, whatever its name has become: a registry link opened as
    // itself goes as itself.
    NTSTATUS(NTAPI* delete_key)(HANDLE key) = nullptr;
    ULONG(NTAPI* status_to_dos_error)(NTSTATUS status) = nullptr;
};

// Any member is null when ntdll lacks it.
const NtCalls& nt_calls();

}  // namespace vexmoor::win32
