// What each flag is called, how it is described, and which picture shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/compare_entry.h"

namespace dolvanik {

struct FlagInfo {
    uint32_t bit;
    int codeStringId;         // "=", "1<2D", ...
    int descriptionStringId;  // the status line's description of the flag
    int iconId;
    int imageIndex;  // position in the result list's image list
    // The summary dialog's and the About box's own description, with their double blanks.
    const char* dialogDescription;
};

// The flags in the order of the result list's image list: =, 1, 2, <>, 1<2D, 2<1D.
const std::array<FlagInfo, 6>& FlagsInListOrder();

// The flags in the order of the summary and the legend: =, 1<2D, 2<1D, <>, 1, 2.
const std::array<FlagInfo, 6>& FlagsInSummaryOrder();

// The flag of a record: its state masked with 0xFF0 must be exactly one flag bit; anything else
// (none, or several) has no flag and gives nullptr.
const FlagInfo* FindFlag(uint32_t state);

// The flag's code text ("=", "<>", ...), or the empty text for a record without flag.
const std::string& FlagCode(uint32_t state);

// The flag's description for the status line, or the empty text for a record without flag.
const std::string& FlagDescription(uint32_t state);

}  // namespace dolvanik
