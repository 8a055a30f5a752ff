#include "rows/clipboard_text.h"

#include "platform/path.h"

namespace dolvanik {

ClipText BuildClipText(const std::vector<ClipRow>& rows, const ClipChoices& choices,
                       const std::string& runDir1, const std::string& runDir2) {
    ClipText result;
    for (const ClipRow& row : rows) {
        const CompareEntry& e = *row.entry;
        const bool taken = (row.selected && choices.marked) ||
                           ((e.state & kInDir1) != 0 && choices.inDir1) ||
                           ((e.state & kInDir2) != 0 && choices.inDir2);
        if (!taken || e.name.empty()) continue;
        if (choices.withDirectory) {
            result.text +=
                platform::WithTrailingSeparator((e.state & kInDir1) != 0 ? runDir1 : runDir2);
        }
        result.text += e.name;
        result.text += "\r\n";
        ++result.count;
    }
    return result;
}

}  // namespace dolvanik
