// Where the records of a result and their names live.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/compare_entry.h"

namespace dolvanik {

// Records and names are kept in large blocks rather than one heap object each: a run over a
// million files makes a few hundred allocations instead of millions, and wastes no allocator
// overhead per record. Nothing handed out ever moves or is freed before the storage is, also
// when the storage itself is moved (the blocks go with it): the list's rows and the records'
// names point into it for as long as the result lives.
class RecordStorage {
  public:
    // Records are made this many at a time; names are copied into blocks of this many bytes.
    static constexpr size_t kRecordsPerBlock = 4096;
    static constexpr size_t kNameBlockSize = 64 * 1024;

    RecordStorage() = default;
    RecordStorage(RecordStorage&& other) noexcept;
    RecordStorage& operator=(RecordStorage&& other) noexcept;
    RecordStorage(const RecordStorage&) = delete;
    RecordStorage& operator=(const RecordStorage&) = delete;

    // A new record, as created: every field zero or empty. Throws std::bad_alloc.
    CompareEntry* NewRecord();

    // A copy of `name`, bytes as they are, that lives as long as the storage. A name longer than
    // a block gets a block of its own. Throws std::bad_alloc.
    std::string_view KeepName(std::string_view name);

    // Gives `record` the second spelling `name2` (CompareEntry::name2), or none when it is empty.
    // Its name is copied anew with the spelling after it: the old copy stays as it is, for those
    // who still look at it. Throws std::bad_alloc; the record is unchanged then.
    void SetName2(CompareEntry& record, std::string_view name2);

  private:
    // A block's room for `size` bytes, counted off: the block being filled, a new one, or one of
    // its own for a larger size.
    char* Room(size_t size);

    std::vector<std::unique_ptr<CompareEntry[]>> recordBlocks_;
    size_t recordsLeft_ = 0;  // the unused records at the end of the last record block
    std::vector<std::unique_ptr<char[]>> nameBlocks_;
    char* nameCursor_ = nullptr;  // the free part of the block that names are copied into
    size_t nameBytesLeft_ = 0;
};

}  // namespace dolvanik
