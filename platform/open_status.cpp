#include "platform/open_status.h"

namespace vexmoor {
namespace {

constexpr std::uint32_t oplock_break_in_progress = 0x00000108;  // STATUS_OPLOCK_BREAK_IN_PROGRESS
constexpr std::uint32_t warning_or_error = 0x80000000;           // the severity bits of NT_SUCCESS

}  // namespace

OpenStatus open_status(std::uint32_t nt_status)
{
    if (nt_status >= warning_or_error)
        return OpenStatus::failed;
    // A success status all the same, and the handle is open: it is closed unused.
    return nt_status == oplock_break_in_progress ? OpenStatus::held : OpenStatus::opened;
}

}  // namespace vexmoor
