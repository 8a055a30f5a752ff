// The flag every record gets: presence first, then size, then content, then the time stamps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "engine_fixture.h"
#include "tests/support/expected_texts.h"

namespace dolvanik::test {
namespace {

// A row of the flag table: which sides hold f.txt, the content and last-write second of each side,
// a nanosecond part for the second side's time only, and the state the single record must carry.
struct FlagCase {
    const char* label;
    bool in1;
    bool in2;
    std::string content1;
    std::string content2;
    int64_t time1;  // seconds; the file system's time 0 reads as "no time" (-1)
    int64_t time2;
    // Only the second side gets a fraction; the "same_second_other_fraction" row expects the same
    // state as "equal", so a difference below the second does not change the flag.
    long nanoseconds2;
    uint32_t expectedState;
};

// A side that is absent in a row keeps an empty content and time 0, which are never used because
// that side's file is not made.
const FlagCase kFlagCases[] = {
    {"only_in_dir1", true, false, "abc", "", kFixtureTime, 0, 0, 0x101},
    {"only_in_dir2", false, true, "", "abc", 0, kFixtureTime, 0, 0x202},
    {"sizes_differ", true, true, "abc", "abcd", kFixtureTime, kFixtureTime, 0, 0x43},
    {"sizes_differ_older", true, true, "abc", "abcd", kFixtureTime - 1, kFixtureTime, 0, 0x43},
    {"content_differs", true, true, "abcd", "abce", kFixtureTime, kFixtureTime, 0, 0x43},
    {"content_differs_newer", true, true, "xbcd", "abcd", kFixtureTime + 5, kFixtureTime, 0, 0x43},
    {"equal", true, true, "abcd", "abcd", kFixtureTime, kFixtureTime, 0, 0x83},
    {"equal_source_older", true, true, "abcd", "abcd", kFixtureTime - 1, kFixtureTime, 0, 0x13},
    {"equal_source_newer", true, true, "abcd", "abcd", kFixtureTime + 1, kFixtureTime, 0, 0x23},
    {"two_empty_files", true, true, "", "", kFixtureTime, kFixtureTime, 0, 0x83},
    {"same_second_other_fraction", true, true, "abcd", "abcd", kFixtureTime, kFixtureTime,
     999999999, 0x83},
    {"no_time_in_dir1", true, true, "abcd", "abcd", 0, kFixtureTime, 0, 0x13},
    {"no_time_on_both_sides", true, true, "abcd", "abcd", 0, 0, 0, 0x83},
};

// Each parameter pairs a row of the table with a value for Vergleichsalgorithmus.
class FlagRules : public ::testing::TestWithParam<std::tuple<FlagCase, int>> {};

TEST_P(FlagRules, RecordGetsItsFlag) {
    const auto& [c, algorithm] = GetParam();
    TwoTrees trees;
    trees.host.settings.Vergleichsalgorithmus = algorithm;
    if (c.in1) trees.Put(1, "f.txt", c.content1, c.time1);
    if (c.in2) {
        // The second side is written first and then given its time by SetMtime, so that its
        // nanosecond part can be set as well.
        trees.Put(2, "f.txt", c.content2);
        SetMtime(trees.Path(2, "f.txt"), c.time2, c.nanoseconds2);
    }
    trees.Run();

    // Only the one name f.txt is put, so exactly one record is expected whichever sides hold it.
    ASSERT_EQ(trees.result.entries.size(), 1u);
    const CompareEntry& entry = *trees.result.entries[0];
    EXPECT_EQ(entry.state, c.expectedState);
    EXPECT_EQ(entry.name, "f.txt");
    EXPECT_EQ(entry.size1, c.in1 ? static_cast<int64_t>(c.content1.size()) : 0);
    EXPECT_EQ(entry.size2, c.in2 ? static_cast<int64_t>(c.content2.size()) : 0);
    // An absent side expects time 0, and a present side written with time 0 expects -1; for
    // example, "no_time_in_dir1" expects time1 to be -1 and time2 to be kFixtureTime.
    EXPECT_EQ(entry.time1, !c.in1 ? 0 : c.time1 == 0 ? -1 : c.time1);
    EXPECT_EQ(entry.time2, !c.in2 ? 0 : c.time2 == 0 ? -1 : c.time2);
    // None of these rows is an error, so no message is expected, and the summary is still given
    // exactly once.
    EXPECT_TRUE(trees.host.messages.empty());
    EXPECT_EQ(trees.host.summaryCalls, 1);
}

// Combine runs each of the 13 rows with algorithm 0 and 1, which gives 26 tests named like
// "equal_algorithm0".
INSTANTIATE_TEST_SUITE_P(BothAlgorithms, FlagRules,
                         ::testing::Combine(::testing::ValuesIn(kFlagCases),
                                            ::testing::Values(0, 1)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) + "_algorithm" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Pairs of different size are settled without reading them; only pairs of equal size are read.
TEST(Classification, ReadsOnlyPairsOfEqualSize) {
    TwoTrees trees;
    trees.PutBoth("same.txt", "1234");
    trees.Put(1, "longer.txt", "12345");
    trees.Put(2, "longer.txt", "1234");
    trees.Put(1, "only1.txt", "x");
    trees.Put(2, "only2.txt", "y");
    trees.Run();

    // The last text in the message pane is the read notice for same.txt, the only pair whose sizes
    // agree.
    EXPECT_EQ(trees.host.PaneHistory(kPaneMessage).back(), ReadingFileText("same.txt"));
    int pairsRead = 0;
    for (const std::string& text : trees.host.PaneHistory(kPaneMessage)) {
        // rfind at position 0 is a prefix test: it counts every pane text that begins with "Lese
        // Datei: ".
        if (text.rfind("Lese Datei: ", 0) == 0) ++pairsRead;
    }
    EXPECT_EQ(pairsRead, 1);
    // The byte counts follow one file of the pair: same.txt holds 4 bytes, and all 4 are done.
    EXPECT_EQ(trees.host.texts.totalBytes, 4);
    EXPECT_EQ(trees.host.texts.doneBytes, 4);
}

// Directory 1 compared with itself: every record is "=".
TEST(Classification, DirectoryWithItselfIsAllEqual) {
    TwoTrees trees;
    trees.Put(1, "a.txt", "alpha");
    trees.Put(1, "sub/b.txt", "beta");
    trees.Put(1, "empty", "");
    // Pointing dir2 at dir1 after the files are put makes both sides the same tree.
    trees.host.dir2 = trees.Dir1();
    trees.Run();
    ASSERT_EQ(trees.result.entries.size(), 3u);
    for (const auto& entry : trees.result.entries) EXPECT_EQ(entry->state, 0x83u) << entry->name;
    // All three records fall into the first of the six summary counts, and the other five stay at
    // 0.
    EXPECT_EQ(trees.host.summaryCounts, (std::array<int, 6>{3, 0, 0, 0, 0, 0}));
}

// Sizes that agree in their low 32 bits are still different sizes (sparse files, nothing read).
TEST(Classification, SizesEqualInLow32BitsDiffer) {
    TwoTrees trees;
    // 2^32 + 1 is 4294967297 bytes; its low 32 bits read as 1, the same as the one-byte file on
    // the second side.
    MakeSparseFile(trees.Path(1, "big.bin"), (int64_t{1} << 32) + 1, 'x');
    trees.Put(2, "big.bin", "x");
    trees.Run();
    ASSERT_EQ(trees.result.entries.size(), 1u);
    EXPECT_EQ(trees.result.entries[0]->size1, (int64_t{1} << 32) + 1);
    EXPECT_EQ(trees.result.entries[0]->size2, 1);
    EXPECT_EQ(trees.result.entries[0]->state, 0x43u);
    // A total of 0 bytes shows that no pair was queued for reading.
    EXPECT_EQ(trees.host.texts.totalBytes, 0);
}

// Two files over 4 GiB that differ at once: one chunk is read, and the whole pair counts as done
// in 64-bit arithmetic.
TEST(Classification, PairOver4GiBDifferingInFirstChunk) {
    // 5 GiB plus 3 bytes is 5368709123, more than 32 bits can hold.
    const int64_t size = (int64_t{5} << 30) + 3;
    for (int algorithm : {0, 1}) {
        SCOPED_TRACE(algorithm);
        TwoTrees trees;
        trees.host.settings.Vergleichsalgorithmus = algorithm;
        MakeSparseFile(trees.Path(1, "huge.bin"), size, 'z', 'a');
        MakeSparseFile(trees.Path(2, "huge.bin"), size, 'z', 'b');
        // Both sides get the same time stamp, so only the content decides the flag.
        SetMtime(trees.Path(1, "huge.bin"), kFixtureTime);
        SetMtime(trees.Path(2, "huge.bin"), kFixtureTime);
        trees.Run();
        ASSERT_EQ(trees.result.entries.size(), 1u);
        EXPECT_EQ(trees.result.entries[0]->state, 0x43u);
        EXPECT_EQ(trees.host.texts.totalBytes, size);
        EXPECT_EQ(trees.host.texts.doneBytes, size);
    }
}

// "Vergleichsalgorithmus" 1 chooses the second algorithm, every other value the first. The two
// tell themselves apart by the text of a failed open.
TEST(Classification, AlgorithmSettingChoosesTheAlgorithm) {
    // The values 2, -1 and 7 check that any value other than 1 falls back to the first algorithm.
    for (int setting : {0, 1, 2, -1, 7}) {
        SCOPED_TRACE(setting);
        TwoTrees trees;
        trees.host.settings.Vergleichsalgorithmus = setting;
        trees.PutBoth("f.txt", "data");
        // When the read notice for f.txt is shown, the first side's file is unlinked, so the open
        // that follows fails and each algorithm reports this in its own text.
        trees.host.onPaneText = [&](int indicator, const std::string& text) {
            if (indicator == kPaneMessage && text == ReadingFileText("f.txt")) {
                ::unlink(trees.Path(1, "f.txt").c_str());
            }
        };
        trees.Run();
        ASSERT_EQ(trees.host.messages.size(), 1u);
        // Setting 1 expects the open-error text for the first path only; every other setting
        // expects the read-error text that names both paths with ENOENT.
        const std::string expected =
            setting == 1 ? OpenErrorText(trees.Path(1, "f.txt"))
                         : ReadErrorText(trees.Path(1, "f.txt"), trees.Path(2, "f.txt"), ENOENT);
        EXPECT_EQ(trees.host.messages[0], expected);
    }
}

}  // namespace
}  // namespace dolvanik::test
