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

// The mark of a record whose content could not be read (kContentUnreadable): its "<>" row shows
// this picture, after the six flags' in the result list's image list.
inline constexpr int kUnreadableIconId = 141;
inline constexpr int kUnreadableImageIndex = 6;

// What a row of the list shows of its record's state: the description of its flag, or that its
// content could not be read; the position of its picture in the image list (0 without flag).
const std::string& RowDescription(uint32_t state);
int RowImageIndex(uint32_t state);

}  // namespace dolvanik
