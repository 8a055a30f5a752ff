/*
 * Derives the summary figures from the entries: a count per flag, the unreadable "<>" pairs, and
 * the pairs with unchecked content or time. The latter two are turned into formatted lines, which
 * are empty or left out when their count is zero.
 */
#include "rows/flag_counts.h"

#include "engine/flag_table.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik {

std::array<int, 6> CountFlags(const std::vector<CompareEntry*>& entries) {
    std::array<int, 6> counts{};
    const auto& flags = FlagsInSummaryOrder();
    for (const auto& entry : entries) {
        for (size_t i = 0; i < flags.size(); ++i) {
            // Counts are indexed by position in FlagsInSummaryOrder, so that table must hold at
            // most six flags.
            if ((entry->state & flags[i].bit) != 0) ++counts[i];
        }
    }
    return counts;
}

int CountUnreadable(const std::vector<CompareEntry*>& entries) {
    int count = 0;
    for (const auto& entry : entries) {
        if (IsContentUnreadable(entry->state)) ++count;
    }
    return count;
}

std::string UnreadableLine(int unreadable) {
    return unreadable > 0 ? res::Format<res::IDS_UNREADABLE_COUNT>(unreadable) : std::string();
}

std::vector<std::string> UncheckedLines(const std::vector<CompareEntry*>& entries) {
    int content = 0;
    int time = 0;
    for (const auto& entry : entries) {
        // A record with both bits counts in both lines, and the lines come content first, then
        // time.
        if ((entry->state & kContentUnchecked) != 0) ++content;
        if ((entry->state & kTimeUnchecked) != 0) ++time;
    }
    std::vector<std::string> lines;
    if (content > 0) lines.push_back(res::Format<res::IDS_CONTENT_UNCHECKED_COUNT>(content));
    if (time > 0) lines.push_back(res::Format<res::IDS_TIME_UNCHECKED_COUNT>(time));
    return lines;
}

}  // namespace dolvanik
