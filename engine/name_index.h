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
// The index holds, for each record, only its 32-bit position in the record list and its key's
// hash, in one open-addressed table: no string and no allocation per record. A key is made again
// from the record's name when a lookup meets a position with the same hash.
class NameIndex {
  public:
    using Entries = std::vector<CompareEntry*>;

    void reserve(size_t count);
    void clear();
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Adds the record at `index` under `key`. Throws std::bad_alloc when the table cannot grow.
    void emplace(std::string_view key, uint32_t index);

    // Calls `visit(record)` for each record of `entries` that was added under `key`, in no
    // particular order, until `visit` returns true.
    template <typename Visit>
    void ForEach(std::string_view key, const Entries& entries, Visit visit) const {
        if (slots_.empty()) return;
        const uint32_t hash = Hash(key);
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask; slots_[i].index != kEmpty; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.hash != hash || slot.index >= entries.size()) continue;
            CompareEntry* record = entries[slot.index];
            if (indexKey(record->name) != key) continue;  // another key of the same hash
            if (visit(record)) return;
        }
    }

  private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        uint32_t index = kEmpty;
        uint32_t hash = 0;
    };

    static uint32_t Hash(std::string_view key);
    void Place(std::vector<Slot>& slots, Slot slot) const;
    void Grow(size_t capacity);

    std::vector<Slot> slots_;  // a power of two in size, at most three quarters used
    size_t size_ = 0;
};

}  // namespace dolvanik
