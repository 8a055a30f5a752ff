// Last-write times that differ a little, or by the hour of daylight saving, and still count as
// equal when the settings say so; contents are compared in full all the same.
#include <gtest/gtest.h>

#include <limits>

#include "engine_fixture.h"

namespace dolvanik::test {
namespace {

struct ToleranceCase {
    const char* label;
    int64_t time1;
    int64_t time2;
    int32_t tolerance;
    bool daylightSaving;
    bool equal;
};

constexpr int64_t T = kFixtureTime;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

const ToleranceCase kToleranceCases[] = {
    {"off_same", T, T, 0, false, true},
    {"off_one_second", T, T + 1, 0, false, false},
    {"within", T, T + 2, 2, false, true},
    {"within_other_way", T + 2, T, 2, false, true},
    {"beyond", T, T + 3, 2, false, false},
    {"hour_without_dst", T, T + 3600, 2, false, false},
    {"hour_with_dst", T, T + 3600, 0, true, true},
    {"hour_back_with_dst", T + 3600, T, 0, true, true},
    {"hour_plus_tolerance", T, T + 3602, 2, true, true},
    {"hour_minus_tolerance", T + 3598, T, 2, true, true},
    {"hour_beyond_tolerance", T, T + 3603, 2, true, false},
    {"dst_not_two_hours", T, T + 7200, 0, true, false},
    {"dst_small_difference_still_needs_tolerance", T, T + 1, 0, true, false},
    {"negative_tolerance_is_none", T, T + 1, -5, false, false},
    {"tolerance_above_a_day_is_a_day", T, T + 86401, 1000000, false, false},
    {"a_day", T, T + 86400, 1000000, false, true},
    {"extreme_times", -kMax, kMax, 86400, true, false},
};

class TimeTolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(TimeTolerance, Rule) {
    const ToleranceCase& c = GetParam();
    EXPECT_EQ(TimesCountEqual(c.time1, c.time2, c.tolerance, c.daylightSaving), c.equal);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeTolerance, ::testing::ValuesIn(kToleranceCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A copy on a FAT drive keeps times in steps of two seconds, and one made before the clocks
// changed reads an hour off: with the tolerance both compare as "=", while a real difference in
// content or time stays what it is.
TEST(TimeToleranceRun, FatCopyComparesEqual) {
    TwoTrees trees;
    trees.Put(1, "odd.txt", "abc", T + 1);
    trees.Put(2, "odd.txt", "abc", T + 2);  // rounded up to the next even second
    trees.Put(1, "summer.txt", "abc", T);
    trees.Put(2, "summer.txt", "abc", T + 3600 + 1);
    trees.Put(1, "content.txt", "abc", T);
    trees.Put(2, "content.txt", "abd", T + 1);
    trees.Put(1, "older.txt", "abc", T - 10);
    trees.Put(2, "older.txt", "abc", T);
    trees.Put(1, "newer.txt", "abc", T + 10);
    trees.Put(2, "newer.txt", "abc", T);

    trees.Run();
    const std::map<std::string, std::string> strict = trees.Flags();
    EXPECT_EQ(strict.at("odd.txt"), "1<2D");
    EXPECT_EQ(strict.at("summer.txt"), "1<2D");

    trees.host.settings.Zeittoleranz = 2;
    trees.host.settings.Sommerzeit = 1;
    trees.Run();
    EXPECT_EQ(trees.Flags(), (std::map<std::string, std::string>{{"content.txt", "<>"},
                                                                 {"newer.txt", "2<1D"},
                                                                 {"odd.txt", "="},
                                                                 {"older.txt", "1<2D"},
                                                                 {"summer.txt", "="}}));
}

}  // namespace
}  // namespace dolvanik::test
