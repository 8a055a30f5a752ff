/*
 * The earlier selection survives unless clearFirst is set, and any chosen flag the state carries
 * selects the row; otherwise nothing is deselected.
 */
#include "rows/marking.h"

#include "engine/compare_entry.h"

namespace dolvanik {

bool SelectedAfterMarking(uint32_t state, bool selectedBefore, const MarkChoices& choices) {
    bool selected = selectedBefore && !choices.clearFirst;
    if ((choices.unequal && (state & kFlagUnequal) != 0) ||
        (choices.onlyInSource && (state & kFlagOnlyDir1) != 0) ||
        (choices.sourceNewer && (state & kFlagNewer) != 0) ||
        (choices.sourceOlder && (state & kFlagOlder) != 0)) {
        selected = true;
    }
    return selected;
}

}  // namespace dolvanik
