// Comparing and copying a file a piece at a time, through whatever reads and writes it: what the
// program holds of a file stays the same whatever its size. No Windows here, so a read that fails
// part-way is tested on its own.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace vexmoor {

inline constexpr std::size_t piece_size = 64 * 1024;

// Reads at most size bytes into piece from where the last read ended: how many, 0 at the end;
// nothing when the file cannot be read.
using ReadSome = std::function<std::optional<std::size_t>(char* piece, std::size_t size)>;

// Writes all of size bytes; throws RunError when it cannot.
using WriteAll = std::function<void(const char* piece, std::size_t size)>;

enum class Comparison { same, different, source_unreadable };

// Whether copy holds what source holds, each read from where it stands to source's end: a copy
// that cannot be read holds something else.
Comparison compare_pieces(const ReadSome& source, const ReadSome& copy);

// source, from where it stands to its end, into write. False as soon as source cannot be read:
// what was written is then only a part of it.
bool copy_pieces(const ReadSome& source, const WriteAll& write);

}  // namespace vexmoor
