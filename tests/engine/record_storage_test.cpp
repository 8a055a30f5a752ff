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
        ASSERT_EQ(record.name2, i % 2 == 0 ? std::string_view() : std::string_view(names[i - 1]))
            << when << ", record " << i;
    }
}

TEST(RecordStorage, KeepsEveryNameAndRecordInPlaceWhileTheResultMoves) {
    const std::vector<std::string> names = Names();
    CompareResult result;
    for (size_t i = 0; i < names.size(); ++i) {
        CompareEntry* record = result.AddEntry(names[i]);
        record->size1 = static_cast<int64_t>(i);
        // Second spellings come from the same blocks as the names, between them.
        if (i % 2 == 1) record->name2 = result.storage.KeepName(names[i - 1]);
    }
    ExpectNames(result, names, "as made");
    const Snapshot made(result);

    CompareResult moved(std::move(result));
    ExpectNames(moved, names, "moved");
    EXPECT_EQ(Snapshot(moved).records, made.records);
    EXPECT_EQ(Snapshot(moved).nameBytes, made.nameBytes);

    // The result left behind is used again: it must not write into the blocks it gave away.
    result = CompareResult();
    for (size_t i = 0; i < names.size(); ++i) result.AddEntry(std::string(names[i].size(), '#'));
    ExpectNames(moved, names, "after the old result was filled again");

    CompareResult assigned;
    assigned.AddEntry("replaced.txt");
    assigned = std::move(moved);
    ExpectNames(assigned, names, "move-assigned");
    EXPECT_EQ(Snapshot(assigned).nameBytes, made.nameBytes);
    moved.AddEntry(std::string(kBlock / 2, '#'));
    moved.AddEntry(std::string(kBlock / 2, '#'));
    ExpectNames(assigned, names, "after the moved-from result was filled again");

    assigned.ClearEntries();
    EXPECT_TRUE(assigned.entries.empty());
    EXPECT_EQ(assigned.nameIndex.size(), 0u);
    EXPECT_EQ(assigned.AddEntry("new.txt")->name, "new.txt");
}

}  // namespace
}  // namespace dolvanik
