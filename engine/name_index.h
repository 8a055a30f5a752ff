// The map from a name's pairing key to the indexes of its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compare_entry.h"

namespace dolvanik {

// The key under which a relative name is looked up: its upper case, so that names of the two
// trees that differ only in letter case meet under one key.
std::string indexKey(std::string_view name);

// Several records can share a key: a directory may hold a.txt and A.txt side by side.
//
// The index holds, for each record, only its 32-bit position in the record list and 16 bits of
// its key's hash, six bytes in one open-addressed table: no string and no allocation per record.
// A key is made again from the record's name when a lookup meets a position with the same bits,
// and when the table grows. The table is sized to the count it was reserved for, not to a power
// of two, so that an index made once over a run's records takes little more than it needs.
class NameIndex {
  public:
    using Entries = std::vector<CompareEntry*>;

    // Room for `count` records without growing, made while the index is empty. Throws
    // std::bad_alloc.
    void reserve(size_t count);
    void clear();
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Adds the record at `index` of `entries` under `key`; the records already added must be
    // where they were in `entries`, whose names place them anew when the table grows. Throws
    // std::bad_alloc when the table cannot grow.
    void emplace(std::string_view key, uint32_t index, const Entries& entries);

    // Calls `visit(record)` for each record of `entries` that was added under `key`, in no
    // particular order, until `visit` returns true.
    template <typename Visit>
    void ForEach(std::string_view key, const Entries& entries, Visit visit) const {
        if (slots_.empty()) return;
        const uint64_t hash = Hash(key);
        const uint16_t check = Check(hash);
        for (size_t i = Home(hash, slots_.size());; i = Next(i)) {
            const Slot& slot = slots_[i];
            const uint32_t index = slot.Index();
            if (index == kEmpty) return;
            if (slot.check != check || index >= entries.size()) continue;
            CompareEntry* record = entries[index];
            if (indexKey(record->name) != key) continue;  // another key of the same bits
            if (visit(record)) return;
        }
    }

  private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    // The index in two halves, so that a slot needs no padding.
    struct Slot {
        uint16_t check = 0;
        uint16_t low = 0xFFFF;
        uint16_t high = 0xFFFF;
        uint32_t Index() const { return uint32_t{high} << 16 | low; }
    };
    static_assert(sizeof(Slot) == 6);

    static uint64_t Hash(std::string_view key);
    // The slot where a key's search starts: the hash's upper half scaled to the table's size.
    static size_t Home(uint64_t hash, size_t size) {
        return static_cast<size_t>((hash >> 32) * size >> 32);
    }
    static uint16_t Check(uint64_t hash) { return static_cast<uint16_t>(hash); }
    size_t Next(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
    static void Place(std::vector<Slot>& slots, uint64_t hash, uint32_t index);
    void Grow(size_t capacity, const Entries& entries);

    std::vector<Slot> slots_;  // at most four fifths used
    size_t size_ = 0;
};

}  // namespace dolvanik
