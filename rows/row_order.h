// The order of result rows: by a column, or marked rows first.
#pragma once

#include <array>

#include "engine/compare_entry.h"

namespace dolvanik {

// The column value that puts marked rows first.
inline constexpr int kMarkedFirst = -1;

// The direction of the next sort by each column: +1 ascending, -1 descending. Kept for the life
// of the process; flipped by each header click on that column.
struct SortDirections {
    std::array<int, 6> factor = {1, 1, 1, 1, 1, 1};
};

// Negative when a's row goes before b's, positive after, 0 when they rank equal. Columns 0 to 5
// use the column's factor in `directions`; kMarkedFirst ranks marked rows first and uses no
// factor; any other value ranks every row equal.
int CompareRows(const CompareEntry& a, const CompareEntry& b, int column,
                const SortDirections& directions);

// Compares two texts byte by byte as unsigned values with only A to Z folded to a to z:
// negative, zero or positive.
int CompareFoldingAscii(std::string_view a, std::string_view b);

}  // namespace dolvanik
