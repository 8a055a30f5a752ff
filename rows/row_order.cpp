/*
 * Ranks two result records for the list's sort. Text columns compare with only A to Z folded.
 * Number columns compare the value and break a tie by which side holds the file. Each column's
 * direction multiplies the result.
 */
#include "rows/row_order.h"

#include <cstdint>

#include "platform/ascii_case.h"

namespace dolvanik {
namespace {

int Sign(int64_t v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// A number column: the value decides; equal values rank the absent side first.
int CompareNumbers(int64_t a, int64_t b, uint32_t stateA, uint32_t stateB, uint32_t presence,
                   int factor) {
    if (a < b) return -factor;
    if (a > b) return factor;
    int presentA = (stateA & presence) != 0 ? 1 : 0;
    int presentB = (stateB & presence) != 0 ? 1 : 0;
    // Equal values rank the side without the file first: a absent and b present gives (0 - 1) *
    // factor, so -1 when ascending and +1 when descending.
    return (presentA - presentB) * factor;
}

}  // namespace

int CompareFoldingAscii(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(platform::AsciiLower(a[i]));
        unsigned char cb = static_cast<unsigned char>(platform::AsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // A text that begins the other ranks first: "ab" against "Abc" gives Sign(2 - 3) = -1.
    return Sign(static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()));
}

int CompareRows(const CompareEntry& a, const CompareEntry& b, int column,
                const SortDirections& directions) {
    if (column == kMarkedFirst) {
        const bool markedA = a.marked != 0;
        const bool markedB = b.marked != 0;
        // Marked rows go before unmarked ones in either direction, since no factor applies here.
        return markedA == markedB ? 0 : markedA ? -1 : 1;
    }
    if (column < 0 || column > 5) return 0;
    const int d = directions.factor[static_cast<size_t>(column)];
    switch (column) {
        case 0:
            return CompareFoldingAscii(a.sortKey(), b.sortKey()) * d;
        case 1:
            return CompareFoldingAscii(a.name, b.name) * d;
        case 2:
            return CompareNumbers(a.size1, b.size1, a.state, b.state, kInDir1, d);
        case 3:
            return CompareNumbers(a.time1, b.time1, a.state, b.state, kInDir1, d);
        case 4:
            return CompareNumbers(a.size2, b.size2, a.state, b.state, kInDir2, d);
        default:
            return CompareNumbers(a.time2, b.time2, a.state, b.state, kInDir2, d);
    }
}

}  // namespace dolvanik
