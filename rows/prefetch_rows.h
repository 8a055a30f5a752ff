// Going through the rows of a sorted list in order: their records and names lie all over
// memory, and waiting for each one in turn took half the time of a CSV export of a million
// rows. Each is asked for a few rows ahead of its turn, the record first, its name once the
// record is there.
#pragma once

#include <cstddef>

#include "engine/compare_entry.h"

namespace dolvanik {

// Called at row `row` of `count`; `recordAt(i)` gives the record of row i.
template <typename RecordAt>
inline void PrefetchAhead(size_t row, size_t count, RecordAt recordAt) {
    constexpr size_t kRecordAhead = 16;
    constexpr size_t kNameAhead = 8;
    if (row + kRecordAhead < count) __builtin_prefetch(recordAt(row + kRecordAhead));
    if (row + kNameAhead < count) __builtin_prefetch(recordAt(row + kNameAhead)->name.data());
}

}  // namespace dolvanik
