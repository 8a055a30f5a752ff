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

std::string_view RecordStorage::KeepName(std::string_view name) {
    if (name.empty()) return {};
    nameBlocks_.reserve(nameBlocks_.size() + 1);
    char* copy;
    if (name.size() > kNameBlockSize) {
        // A block of its own; the block being filled stays the one being filled.
        nameBlocks_.push_back(std::make_unique_for_overwrite<char[]>(name.size()));
        copy = nameBlocks_.back().get();
    } else {
        if (name.size() > nameBytesLeft_) {
            nameBlocks_.push_back(std::make_unique_for_overwrite<char[]>(kNameBlockSize));
            nameCursor_ = nameBlocks_.back().get();
            nameBytesLeft_ = kNameBlockSize;
        }
        copy = nameCursor_;
        nameCursor_ += name.size();
        nameBytesLeft_ -= name.size();
    }
    std::memcpy(copy, name.data(), name.size());
    return {copy, name.size()};
}

}  // namespace dolvanik
