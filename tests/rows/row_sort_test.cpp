// The whole-list sort must give exactly the order of a stable sort by the row comparison, for
// every column and direction, on lists short and long enough to be sorted in two halves.
#include "rows/row_sort.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "engine/record_storage.h"
#include "rows/row_order.h"
#include "tests/support/subprocess.h"

namespace dolvanik {
namespace {

// Records that make the keys' edge cases common: names that differ only in letter case, names
// that share their first 16 bytes or more, that begin one another, bytes above 0x7F; equal and
// negative numbers; files on one side only; marked and unmarked.
std::vector<CompareEntry> TrickyRecords(RecordStorage& storage, size_t count) {
    static const uint32_t kFlags[] = {kFlagEqual,   kFlagOlder,    kFlagNewer,
                                      kFlagUnequal, kFlagOnlyDir1, kFlagOnlyDir2};
    static const std::string kPrefixes[] = {
        "",         "a",    "A", "src/module/common/", "SRC/Module/Common/", "src/module/common/x",
        "\xc3\xa4", "\xff", "Z/"};
    const std::string letters = "aAbB_.-/0\x7f\x80\xe4";
    std::mt19937 random(7);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<CompareEntry> records(count);
    for (CompareEntry& e : records) {
        std::string name = kPrefixes[pick(std::size(kPrefixes))];
        for (size_t n = pick(6); n > 0; --n) name += letters[pick(letters.size())];
        e.name = storage.KeepName(name);
        const uint32_t flag = kFlags[pick(std::size(kFlags))];
        e.state = static_cast<uint32_t>(1 + pick(3)) | flag;  // in 1, in 2 or in both
        const int64_t values[] = {-5, -1, 0, 0, 1, 4096, int64_t{1} << 40, INT64_MIN, INT64_MAX};
        e.size1 = values[pick(std::size(values))];
        e.time1 = values[pick(std::size(values))];
        e.size2 = values[pick(std::size(values))];
        e.time2 = values[pick(std::size(values))];
        e.marked = pick(3) == 0 ? 1 : 0;
    }
    return records;
}

TEST(SortedPositions, GivesTheStableOrderOfTheRowComparison) {
    RecordStorage storage;
    for (size_t count : {size_t{0}, size_t{1}, size_t{2000}, size_t{120000}}) {
        std::vector<CompareEntry> records = TrickyRecords(storage, count);
        std::vector<CompareEntry*> entries;
        for (CompareEntry& e : records) entries.push_back(&e);
        for (int column = kMarkedFirst; column <= 6; ++column) {
            for (int factor : {1, -1}) {
                SortDirections directions;
                directions.factor.fill(factor);
                std::vector<uint32_t> expected(entries.size());
                std::iota(expected.begin(), expected.end(), 0u);
                std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
                    return CompareRows(*entries[a], *entries[b], column, directions) < 0;
                });
                EXPECT_EQ(SortedPositions(entries, column, directions), expected)
                    << count << " rows, column " << column << ", factor " << factor;
            }
        }
    }
}

// Where the system gives no second thread, the long list is sorted on the calling thread alone,
// to the same order.
TEST(SortedPositions, SortsAloneWhenNoThreadCanBeMade) {
    const auto result = test::RunInChild(60, [] {
        // No process, and so no thread, may be made: root is exempt from the limit, "nobody"
        // is not.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return std::string("no user");
        }
        const struct rlimit none = {0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) return std::string("no limit");
        RecordStorage storage;
        std::vector<CompareEntry> records = TrickyRecords(storage, 60000);
        std::vector<CompareEntry*> entries;
        for (CompareEntry& e : records) entries.push_back(&e);
        SortDirections directions;
        std::vector<uint32_t> expected(entries.size());
        std::iota(expected.begin(), expected.end(), 0u);
        std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
            return CompareRows(*entries[a], *entries[b], 1, directions) < 0;
        });
        return std::string(SortedPositions(entries, 1, directions) == expected ? "same" : "other");
    });
    ASSERT_TRUE(result.has_value()) << "the sort did not end";
    if (*result == "no user" || *result == "no limit") GTEST_SKIP() << *result;
    EXPECT_EQ(*result, "same");
}

}  // namespace
}  // namespace dolvanik
