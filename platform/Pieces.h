#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Splits a count of any size into pieces that a routine taking a 32-bit count can take:
// take(offset, count) for each piece in order, and once for a count of 0.
template <typename Take> void ForEachPiece(std::size_t count, Take take) {
    constexpr std::size_t kLargestPiece = std::size_t{1} << 30;
    std::size_t offset = 0;
    do {
        const std::size_t piece = std::min(count - offset, kLargestPiece);
        take(offset, static_cast<int32_t>(piece));
        offset += piece;
    } while (offset < count);
}
