// Which rows the marking command selects.
#pragma once

#include <cstdint>

namespace dolvanik {

// The choices of the marking dialog; the defaults are its initial states.
struct MarkChoices {
    bool unequal = true;       // "<>"
    bool onlyInSource = true;  // "1"
    bool sourceNewer = false;  // "2<1D"
    bool sourceOlder = false;  // "1<2D"
    bool clearFirst = false;   // remove every mark first
    bool markedToTop = true;   // put the marked rows at the top afterwards
};

// The selection of a row after the marking pass, given its state and its selection before.
bool SelectedAfterMarking(uint32_t state, bool selectedBefore, const MarkChoices& choices);

}  // namespace dolvanik
