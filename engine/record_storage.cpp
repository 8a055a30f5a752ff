#include "engine/record_storage.h"

#include <cstring>
#include <utility>

namespace dolvanik {

RecordStorage::RecordStorage(RecordStorage&& other) noexcept
    : recordBlocks_(std::move(other.recordBlocks_)),
      recordsLeft_(std::exchange(other.recordsLeft_, 0)),
      nameBlocks_(std::move(other.nameBlocks_)),
      nameCursor_(std::exchange(other.nameCursor_, nullptr)),
      nameBytesLeft_(std::exchange(other.nameBytesLeft_, 0)) {
    // A moved-from storage starts afresh: it must not hand out space in blocks it gave away.
    other.recordBlocks_.clear();
    other.nameBlocks_.clear();
}

RecordStorage& RecordStorage::operator=(RecordStorage&& other) noexcept {
    if (this != &other) {
        RecordStorage taken(std::move(other));
        std::swap(recordBlocks_, taken.recordBlocks_);
        std::swap(recordsLeft_, taken.recordsLeft_);
        std::swap(nameBlocks_, taken.nameBlocks_);
        std::swap(nameCursor_, taken.nameCursor_);
        std::swap(nameBytesLeft_, taken.nameBytesLeft_);
    }
    return *this;
}

CompareEntry* RecordStorage::NewRecord() {
    if (recordsLeft_ == 0) {
        // The list of blocks has room before the block is made: a failure leaks nothing.
        recordBlocks_.reserve(recordBlocks_.size() + 1);
        recordBlocks_.push_back(std::make_unique<CompareEntry[]>(kRecordsPerBlock));
        recordsLeft_ = kRecordsPerBlock;
    }
    return &recordBlocks_.back()[kRecordsPerBlock - recordsLeft_--];
}

char* RecordStorage::Room(size_t size) {
    nameBlocks_.reserve(nameBlocks_.size() + 1);
    if (size > kNameBlockSize) {
        // A block of its own; the block being filled stays the one being filled.
        nameBlocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        return nameBlocks_.back().get();
    }
    if (size > nameBytesLeft_) {
        nameBlocks_.push_back(std::make_unique_for_overwrite<char[]>(kNameBlockSize));
        nameCursor_ = nameBlocks_.back().get();
        nameBytesLeft_ = kNameBlockSize;
    }
    char* room = nameCursor_;
    nameCursor_ += size;
    nameBytesLeft_ -= size;
    return room;
}

std::string_view RecordStorage::KeepName(std::string_view name) {
    if (name.empty()) return {};
    char* copy = Room(name.size());
    std::memcpy(copy, name.data(), name.size());
    return {copy, name.size()};
}

// A name with a second spelling is kept as its bytes, the spelling's length (4 bytes, as the
// machine orders them) and the spelling's bytes; name2() reads what follows the name.
void RecordStorage::SetName2(CompareEntry& record, std::string_view name2) {
    if (name2.empty()) {
        record.state &= ~kSecondSpelling;
        return;
    }
    const auto length = static_cast<uint32_t>(name2.size());
    const std::string_view name = record.name;
    char* copy = Room(name.size() + sizeof length + name2.size());
    std::memcpy(copy, name.data(), name.size());
    std::memcpy(copy + name.size(), &length, sizeof length);
    std::memcpy(copy + name.size() + sizeof length, name2.data(), name2.size());
    record.name = {copy, name.size()};
    record.state |= kSecondSpelling;
}

std::string_view CompareEntry::name2() const {
    if ((state & kSecondSpelling) == 0) return {};
    uint32_t length;
    std::memcpy(&length, name.data() + name.size(), sizeof length);
    return {name.data() + name.size() + sizeof length, length};
}

}  // namespace dolvanik
