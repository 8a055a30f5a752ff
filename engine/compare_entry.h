// One record of a comparison result, and the flags a record can carry.
#pragma once

#include <cstdint>
#include <string_view>

namespace dolvanik {

// Presence bits: the pass of the scan that saw the file.
inline constexpr uint32_t kInDir1 = 0x1;
inline constexpr uint32_t kInDir2 = 0x2;

// The six flags of the classification; exactly one is set on every record of a completed run.
enum CompareFlag : uint32_t {
    kFlagOlder = 0x10,      // "1<2D": same content, the source file is older
    kFlagNewer = 0x20,      // "2<1D": same content, the source file is newer
    kFlagUnequal = 0x40,    // "<>": different size or content
    kFlagEqual = 0x80,      // "=": same size, content and time stamp
    kFlagOnlyDir1 = 0x100,  // "1": only in the source
    kFlagOnlyDir2 = 0x200,  // "2": only in the target
};

inline constexpr uint32_t kFlagMask = 0xFF0;

// A pair whose content could not be compared (a file could not be opened or read, was no
// regular file, or changed while it was read). Such a record carries kFlagUnequal too: its
// content is not known to be equal. Set only by CompareResult::SetUnreadable, which keeps the
// failure's text; the bit lies outside kFlagMask, so the flag stays one of the six.
inline constexpr uint32_t kContentUnreadable = 0x1000;

// The record has a second spelling, `name2()`: kept by RecordStorage::SetName2 with its name.
// Outside kFlagMask, like kContentUnreadable.
inline constexpr uint32_t kSecondSpelling = 0x8000;

inline bool IsContentUnreadable(uint32_t state) {
    return (state & kContentUnreadable) != 0;
}

// A pair of equal size whose content could not be checked: one side is a manifest without a
// digest of a kind the other side can give. It carries the flag its times give, as if the
// content were equal; the summary counts such records apart.
inline constexpr uint32_t kContentUnchecked = 0x2000;
// A pair whose times could not be compared: one side is a manifest without times (a checksum
// list). Its content decides "=" or "<>"; the summary counts such records apart.
inline constexpr uint32_t kTimeUnchecked = 0x4000;

// Each bit of a record's state means one thing: the bits above share none.
static_assert((kInDir1 | kInDir2) + kFlagMask + kContentUnreadable + kSecondSpelling +
                      kContentUnchecked + kTimeUnchecked ==
                  (kInDir1 | kInDir2 | kFlagMask | kContentUnreadable | kSecondSpelling |
                   kContentUnchecked | kTimeUnchecked),
              "two meanings of a record's state share a bit");

// The names point into the storage of the result that holds the record (RecordStorage), which
// keeps them as long as the record; the 64-bit fields come first so that no padding is needed.
struct CompareEntry {
    int64_t size1 = 0;
    int64_t size2 = 0;
    int64_t time1 = 0;  // whole seconds since the epoch; kNoTime (dir_search.h) when none
    int64_t time2 = 0;
    uint32_t state = 0;
    int32_t marked = 0;
    // Path relative to the compared directory, "/" between components, no leading separator,
    // spelled as the side that created the record reported it. Raw bytes, not always UTF-8.
    std::string_view name;

    // The name as directory 2 spells it, when that differs from `name` in letter case: this file
    // system tells Sub from SUB, so every operation on the directory-2 side uses this spelling.
    // Empty when both sides spell it alike or the file is not in directory 2. Few records have
    // one, so it is kept beside the name in the storage (RecordStorage::SetName2) rather than in
    // every record.
    std::string_view name2() const;
    std::string_view NameInDir2() const { return (state & kSecondSpelling) != 0 ? name2() : name; }
    // The text the column sort compares: the code text of the record's flag (FlagCode), which
    // lives as long as the program; empty without a flag. Made from `state` rather than kept, so
    // that it never disagrees with the flag and costs the record no room.
    const char* sortKey() const;
};

}  // namespace dolvanik
