// What an open's NT status means where a standard user can take an oplock on what the run opens.
// No Windows here.
#pragma once

#include <cstdint>

namespace vexmoor {

// An open that would break another program's oplock waits, until that program acknowledges the
// break, which it may never do. The run's opens ask to complete at once instead
// (FILE_COMPLETE_IF_OPLOCKED), and a file whose open says an oplock's break is under way counts
// as held, as one held without sharing does: nothing is done through that handle.
enum class OpenStatus {
    opened,
    held,
    failed,
};

OpenStatus open_status(std::uint32_t nt_status);

}  // namespace vexmoor
