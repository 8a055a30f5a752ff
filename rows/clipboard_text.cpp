/*
 * Builds the clipboard text in one pass over the rows in list order. Each record is prefetched
 * ahead of its turn. Each taken row with a non-empty name adds its name, with a directory in front
 * when that is chosen, plus a line feed, and raises the count.
 */
#include "rows/clipboard_text.h"

#include "platform/path.h"
#include "rows/prefetch_rows.h"

namespace dolvanik {

ClipText BuildClipText(const std::vector<ClipRow>& rows, const ClipChoices& choices,
                       const std::string& runDir1, const std::string& runDir2) {
    ClipText result;
    const std::string dir1 = platform::WithTrailingSeparator(runDir1);
    const std::string dir2 = platform::WithTrailingSeparator(runDir2);
    const size_t count = rows.size();
    for (size_t i = 0; i < count; ++i) {
        PrefetchAhead(i, count, [&](size_t at) { return rows[at].entry; });
        const ClipRow& row = rows[i];
        const CompareEntry& e = *row.entry;
        // The choices are alternatives: any one that holds takes the row. For example, an
        // unselected row present only in directory 2, with only inDir1 chosen, is skipped.
        const bool taken = (row.selected && choices.marked) ||
                           ((e.state & kInDir1) != 0 && choices.inDir1) ||
                           ((e.state & kInDir2) != 0 && choices.inDir2);
        if (!taken || e.name.empty()) continue;
        // A row present in both directories gets directory 1 in front.
        if (choices.withDirectory) result.text += (e.state & kInDir1) != 0 ? dir1 : dir2;
        result.text += e.name;
        result.text += '\n';
        ++result.count;
    }
    return result;
}

}  // namespace dolvanik
