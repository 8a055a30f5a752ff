// Sorting the whole list by a column at once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/compare_entry.h"
#include "rows/row_order.h"

namespace dolvanik {

// The positions of `entries` in the order that a stable sort by CompareRows(column, directions)
// gives them. Faster than that sort on long lists: a key taken once from each record decides
// most comparisons without a trip to the record, and a long list is sorted in two halves on two
// threads before the halves are merged.
std::vector<uint32_t> SortedPositions(const std::vector<CompareEntry*>& entries, int column,
                                      const SortDirections& directions);

}  // namespace dolvanik
