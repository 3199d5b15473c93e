#include "platform/piece_copy.h"

#include <algorithm>
#include <vector>

namespace vexmoor {
namespace {

// The next piece: a whole one but at the end, where it is shorter (empty past the end).
std::optional<std::size_t> read_piece(const ReadSome& read, char* piece)
{
    std::size_t total = 0;
    while (total < piece_size) {
        const auto count = read(piece + total, piece_size - total);
        if (!count)
            return std::nullopt;
        if (*count == 0)
            break;
        total += *count;
    }
    return total;
}

}  // namespace

Comparison compare_pieces(const ReadSome& source, const ReadSome& copy)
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

bool copy_pieces(const ReadSome& source, const WriteAll& write)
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
