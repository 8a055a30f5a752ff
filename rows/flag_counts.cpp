#include "rows/flag_counts.h"

#include "engine/flag_table.h"

namespace dolvanik {

std::array<int, 6> CountFlags(const std::vector<CompareEntry*>& entries) {
    std::array<int, 6> counts{};
    const auto& flags = FlagsInSummaryOrder();
    for (const auto& entry : entries) {
        for (size_t i = 0; i < flags.size(); ++i) {
            if ((entry->state & flags[i].bit) != 0) ++counts[i];
        }
    }
    return counts;
}

}  // namespace dolvanik
