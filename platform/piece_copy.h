// Comparing and copying a file a piece at a time, through whatever reads and writes it: what the
// program holds of a file stays the same whatever its size. No Windows here, so a read that fails
// part-way is tested on its own.
//
// A read is called as read(piece, size): it reads at most size bytes into piece from where the
// last one ended and gives how many (0 at the end), or nothing when the file cannot be read. A
// write is called as write(piece, size), writes all of it, and throws RunError when it cannot.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace vexmoor {

inline constexpr std::size_t piece_size = 64 * 1024;

// The next piece: a whole one but at the end, where it is shorter (empty past the end).
template <typename Read>
std::optional<std::size_t> read_piece(Read& read, char* piece)
{
    std::size_t total = 0;
    while (total < piece_size) {
        const std::optional<std::size_t> count = read(piece + total, piece_size - total);
        if (!count)
            return std::nullopt;
        if (*count == 0)
            break;
        total += *count;
    }
    return total;
}

enum class Comparison { same, different, source_unreadable };

// Whether copy holds what source holds, each read from where it stands to source's end: a copy
// that cannot be read holds something else.
template <typename ReadSource, typename ReadCopy>
Comparison compare_pieces(ReadSource&& source, ReadCopy&& copy)
{
    std::vector<char> source_piece(piece_size);
    std::vector<char> copy_piece(piece_size);
    for (;;) {
        const auto source_count = read_piece(source, source_piece.data());
        if (!source_count)
            return Comparison::source_unreadable;
        const auto copy_count = read_piece(copy, copy_piece.data());
        if (copy_count != source_count ||
            !std::equal(source_piece.begin(), source_piece.begin() + static_cast<std::ptrdiff_t>(*source_count),
                        copy_piece.begin()))
            return Comparison::different;
        if (*source_count < piece_size)
            return Comparison::same;
    }
}

// source, from where it stands to its end, into write. False as soon as source cannot be read:
// what was written is then only a part of it.
template <typename Read, typename Write>
bool copy_pieces(Read&& source, Write&& write)
{
    std::vector<char> piece(piece_size);
    for (;;) {
        const auto count = read_piece(source, piece.data());
        if (!count)
            return false;
        write(piece.data(), *count);
        if (*count < piece_size)
            return true;
    }
}

}  // namespace vexmoor
