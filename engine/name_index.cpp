#include "engine/name_index.h"

#include <algorithm>
#include <functional>

#include "platform/upper_case.h"

namespace dolvanik {

std::string indexKey(std::string_view name) {
    return platform::UpperCase(name);
}

uint64_t NameIndex::Hash(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

void NameIndex::Place(std::vector<Slot>& slots, uint64_t hash, uint32_t index) {
    size_t i = Home(hash, slots.size());
    while (slots[i].Index() != kEmpty) i = i + 1 == slots.size() ? 0 : i + 1;
    slots[i] = Slot{Check(hash), static_cast<uint16_t>(index), static_cast<uint16_t>(index >> 16)};
}

// The new table is made before the old one is let go: a failure leaves the index as it was.
void NameIndex::Grow(size_t capacity, const Entries& entries) {
    if (capacity <= slots_.size()) return;
    std::vector<Slot> bigger(capacity);
    for (const Slot& slot : slots_) {
        const uint32_t index = slot.Index();
        if (index != kEmpty) Place(bigger, Hash(indexKey(entries[index]->name)), index);
    }
    slots_.swap(bigger);
}

void NameIndex::reserve(size_t count) {
    if (size_ != 0) return;
    // At most four fifths used: a search meets few slots of other keys.
    Grow(count + count / 4 + 1, {});
}

void NameIndex::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    size_ = 0;
}

void NameIndex::emplace(std::string_view key, uint32_t index, const Entries& entries) {
    if ((size_ + 1) * 5 > slots_.size() * 4) {
        const size_t count = std::max<size_t>(size_ + size_ / 2, 16);
        Grow(count + count / 4 + 1, entries);
    }
    Place(slots_, Hash(key), index);
    ++size_;
}

}  // namespace dolvanik
