// The storage of a result's records and names: what it hands out stays put and unchanged.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/compare_request.h"

namespace dolvanik {
namespace {

constexpr size_t kBlock = RecordStorage::kNameBlockSize;

// Names of every kind the storage must keep byte for byte, among many ordinary ones: empty,
// bytes that are not UTF-8, and names that fill a block exactly, overflow one, or are larger
// than a block several times over.
std::vector<std::string> Names() {
    std::vector<std::string> names = {"",
                                      "\xff\xfe\x80/\xc3(.bin",
                                      std::string(kBlock, 'x'),
                                      std::string(kBlock + 1, 'y'),
                                      "after/the/long/one.txt",
                                      std::string(3 * kBlock, 'z'),
                                      std::string(kBlock - 1, 'w')};
    for (int i = 0; i < 3 * static_cast<int>(RecordStorage::kRecordsPerBlock); ++i) {
        names.push_back("d" + std::to_string(i % 101) + "/file" + std::to_string(i) + ".dat");
    }
    return names;
}

// What a result holds, taken from it: the records' addresses and their names' bytes.
struct Snapshot {
    std::vector<const CompareEntry*> records;
    std::vector<const char*> nameBytes;

    explicit Snapshot(const CompareResult& result) {
        for (const CompareEntry* record : result.entries) {
            records.push_back(record);
            nameBytes.push_back(record->name.data());
        }
    }
};

void ExpectNames(const CompareResult& result, const std::vector<std::string>& names,
                 const char* when) {
    ASSERT_EQ(result.entries.size(), names.size()) << when;
    for (size_t i = 0; i < names.size(); ++i) {
        const CompareEntry& record = *result.entries[i];
        ASSERT_EQ(record.name, names[i]) << when << ", record " << i;
        ASSERT_EQ(record.size1, static_cast<int64_t>(i)) << when << ", record " << i;
        ASSERT_EQ(record.name2(), i % 2 == 0 ? std::string_view() : std::string_view(names[i - 1]))
            << when << ", record " << i;
    }
}

// After a move, names are added to the result left behind and then to the one moved to: each
// keeps its own.
void BothGoOn(CompareResult& leftBehind, CompareResult& movedTo,
              const std::vector<std::string>& names, const char* when) {
    SCOPED_TRACE(when);
    constexpr size_t kSize = kBlock / 4;
    // A name of `kSize` bytes `fill`, without printing a whole block when it is not.
    auto filledWith = [](std::string_view name, char fill) {
        return name.size() == kSize && name.find_first_not_of(fill) == std::string_view::npos;
    };
    const size_t kept = movedTo.entries.size();
    for (int i = 0; i < 3; ++i) leftBehind.AddEntry(std::string(kSize, '#'));
    for (int i = 0; i < 3; ++i) movedTo.AddEntry(std::string(kSize, static_cast<char>('A' + i)));
    for (const CompareEntry* record : leftBehind.entries) {
        EXPECT_TRUE(filledWith(record->name, '#')) << "overwritten by the other result's names";
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(filledWith(movedTo.entries[kept + i]->name, static_cast<char>('A' + i)));
    }
    movedTo.entries.resize(kept);
    ExpectNames(movedTo, names, "after both went on");
}

TEST(RecordStorage, KeepsEveryNameAndRecordInPlaceWhileTheResultMoves) {
    const std::vector<std::string> names = Names();
    CompareResult result;
    for (size_t i = 0; i < names.size(); ++i) {
        CompareEntry* record = result.AddEntry(names[i]);
        record->size1 = static_cast<int64_t>(i);
        // Second spellings come from the same blocks as the names, between them.
        if (i % 2 == 1) result.storage.SetName2(*record, names[i - 1]);
    }
    ExpectNames(result, names, "as made");
    const Snapshot made(result);

    CompareResult moved(std::move(result));
    ExpectNames(moved, names, "moved");
    EXPECT_EQ(Snapshot(moved).records, made.records);
    EXPECT_EQ(Snapshot(moved).nameBytes, made.nameBytes);

    // Both go on: the result left behind must not write into the blocks it gave away, where the
    // other's next names go.
    BothGoOn(result, moved, names, "moved");

    CompareResult assigned;
    assigned.AddEntry("replaced.txt");
    assigned = std::move(moved);
    EXPECT_EQ(Snapshot(assigned).records, made.records);
    EXPECT_EQ(Snapshot(assigned).nameBytes, made.nameBytes);
    BothGoOn(moved, assigned, names, "move-assigned");

    assigned.ClearEntries();
    EXPECT_TRUE(assigned.entries.empty());
    EXPECT_EQ(assigned.nameIndex.size(), 0u);
    EXPECT_EQ(assigned.AddEntry("new.txt")->name, "new.txt");
}

}  // namespace
}  // namespace dolvanik
