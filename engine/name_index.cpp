#include "engine/name_index.h"

#include <functional>

#include "platform/upper_case.h"

namespace dolvanik {

std::string indexKey(std::string_view name) {
    return platform::UpperCase(name);
}

uint32_t NameIndex::Hash(std::string_view key) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(key));
}

void NameIndex::Place(std::vector<Slot>& slots, Slot slot) const {
    const size_t mask = slots.size() - 1;
    size_t i = slot.hash & mask;
    while (slots[i].index != kEmpty) i = (i + 1) & mask;
    slots[i] = slot;
}

// The new table is made before the old one is let go: a failure leaves the index as it was.
void NameIndex::Grow(size_t capacity) {
    size_t size = 16;
    while (size < capacity) size *= 2;
    if (size <= slots_.size()) return;
    std::vector<Slot> bigger(size);
    for (const Slot& slot : slots_) {
        if (slot.index != kEmpty) Place(bigger, slot);
    }
    slots_.swap(bigger);
}

void NameIndex::reserve(size_t count) {
    Grow(count + count / 3 + 1);
}

void NameIndex::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    size_ = 0;
}

void NameIndex::emplace(std::string_view key, uint32_t index) {
    if ((size_ + 1) * 4 > slots_.size() * 3) Grow(slots_.size() * 2);
    Place(slots_, Slot{index, Hash(key)});
    ++size_;
}

}  // namespace dolvanik
