// The counts of the summary: how many records carry each flag.
#pragma once

#include <array>
#include <vector>

#include "engine/compare_entry.h"

namespace dolvanik {

// Counts in the summary's order (=, 1<2D, 2<1D, <>, 1, 2). A record with several flag bits
// counts under each, one without counts nowhere.
std::array<int, 6> CountFlags(const std::vector<CompareEntry*>& entries);

}  // namespace dolvanik
