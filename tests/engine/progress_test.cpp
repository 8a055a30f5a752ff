// The progress texts of a run: file count, byte gauge, rate, remaining and elapsed time.
#include <gtest/gtest.h>

#include <optional>

#include "engine_fixture.h"

namespace dolvanik::test {
namespace {

// One mebibyte, 2^20 bytes; the rate cases count bytes in it, so 2 * kMiB done in 1000 ms reads as
// " 2.00 MByte/Sek".
constexpr int64_t kMiB = 1048576;

class Progress : public ::testing::Test {
  protected:
    // The entries get empty names, because only their number is passed on as the file count.
    void SetRecords(size_t n) {
        result.ClearEntries();
        for (size_t i = 0; i < n; ++i) result.AddEntry("");
    }
    // Gives nothing for a pane never written, so a case can tell "not shown" from a shown text.
    std::optional<std::string> Pane(int indicator) const {
        auto it = host.panes.find(indicator);
        if (it == host.panes.end()) return std::nullopt;
        return it->second;
    }

    // The cases set host.tick as the clock and read back what the texts wrote into host.gauge,
    // host.panes and host.events.
    ScriptedHost host;
    CompareResult result;
};

struct FileCountCase {
    size_t records;
    int scanCount;
    bool everyTenth;
    std::optional<int> gauge;  // nothing: the call changes nothing
};

class FileCount : public Progress, public ::testing::WithParamInterface<FileCountCase> {};

TEST_P(FileCount, ShowsCountAndGauge) {
    const FileCountCase& c = GetParam();
    SetRecords(c.records);
    host.texts.ShowFileCount(static_cast<int32_t>(result.entries.size()), c.scanCount,
                             c.everyTenth);
    if (!c.gauge) {
        EXPECT_TRUE(host.events.empty());
        return;
    }
    EXPECT_EQ(host.gauge, std::vector<int>{*c.gauge});
    EXPECT_EQ(host.events.back(), "pane 127 now Dateien: " + std::to_string(c.records));
}

// The gauge is scanCount * 100 / records, truncated: 2 of 3 gives 66, 5 of 20 gives 25. Zero
// records show nothing. With everyTenth, only counts that are multiples of ten show: 15 shows
// nothing, 20 shows.
INSTANTIATE_TEST_SUITE_P(
    Table, FileCount,
    ::testing::Values(FileCountCase{0, 0, false, std::nullopt},
                      FileCountCase{0, 0, true, std::nullopt},
                      FileCountCase{15, 0, true, std::nullopt}, FileCountCase{20, 0, true, 0},
                      FileCountCase{15, 0, false, 0}, FileCountCase{20, 5, true, 25},
                      FileCountCase{3, 2, false, 66}, FileCountCase{10, 10, true, 100}));

struct ByteGaugeCase {
    const char* label;
    int32_t refreshTime;
    uint32_t lastGaugeTick;
    uint32_t now;
    int64_t totalBytes;
    int64_t doneBytes;
    std::optional<int> gauge;
    uint32_t lastGaugeTickAfter;
};

class ByteGauge : public Progress, public ::testing::WithParamInterface<ByteGaugeCase> {};

// The gauge steps only once now - lastGaugeTick exceeds refreshTime, and lastGaugeTick then takes
// now.
TEST_P(ByteGauge, StepsAtMostOncePerInterval) {
    const ByteGaugeCase& c = GetParam();
    host.texts.refreshTime = c.refreshTime;
    host.tick = c.now;
    host.texts.lastGaugeTick = c.lastGaugeTick;
    host.texts.UpdateByteGauge(c.doneBytes, c.totalBytes);
    if (c.gauge) {
        EXPECT_EQ(host.gauge, std::vector<int>{*c.gauge});
    } else {
        EXPECT_TRUE(host.gauge.empty());
    }
    EXPECT_EQ(host.texts.lastGaugeTick, c.lastGaugeTickAfter);
}

// Worked steps: 1000 ms after the last step is not enough, 1001 is. After the wrap, 0x300 -
// 0xFFFFFF00 is 0x400 = 1024 > 1000, and 999 * 100 / 1000 gives 99. 5e9 of 1e10 bytes gives 50
// without overflow. A refresh of -1 compares as 0xFFFFFFFF, so no difference exceeds it. 150 of
// 100 bytes is held at 100. A total of 0 shows no gauge but still takes the tick.
INSTANTIATE_TEST_SUITE_P(
    Table, ByteGauge,
    ::testing::Values(
        ByteGaugeCase{"interval_not_yet_over", 1000, 0, 1000, 100, 50, std::nullopt, 0},
        ByteGaugeCase{"interval_over", 1000, 0, 1001, 100, 50, 50, 1001},
        ByteGaugeCase{"refresh_zero_same_tick", 0, 5, 5, 100, 50, std::nullopt, 5},
        ByteGaugeCase{"refresh_zero_next_tick", 0, 5, 6, 100, 50, 50, 6},
        ByteGaugeCase{"nothing_to_compare", 1000, 0, 2000, 0, 0, std::nullopt, 2000},
        ByteGaugeCase{"truncated", 0, 0, 1, 3, 2, 66, 1},
        ByteGaugeCase{"over_4_GiB", 0, 0, 1, 10000000000, 5000000000, 50, 1},
        ByteGaugeCase{"tick_wraps", 1000, 0xFFFFFF00u, 0x300u, 1000, 999, 99, 0x300u},
        ByteGaugeCase{"negative_refresh_is_huge", -1, 0, 0xFFFFFFFFu, 100, 50, std::nullopt, 0},
        ByteGaugeCase{"files_grew_past_the_total", 0, 0, 1, 100, 150, 100, 1}),
    [](const auto& info) { return std::string(info.param.label); });

struct RateCase {
    const char* label;
    uint32_t startTick;
    uint32_t now;
    int64_t doneBytes;
    int64_t totalBytes;
    std::optional<std::string> rate;
    std::optional<std::string> remaining;
};

class Rate : public Progress, public ::testing::WithParamInterface<RateCase> {};

TEST_P(Rate, ShowsRateAndRemainingTime) {
    const RateCase& c = GetParam();
    host.texts.startTick = c.startTick;
    host.tick = c.now;
    host.texts.ShowRate(c.doneBytes, c.totalBytes);
    EXPECT_EQ(Pane(kPaneRate), c.rate);
    EXPECT_EQ(Pane(kPaneTime), c.remaining);
}

// The rate has a field of five before the unit: 2.00 gets a leading space, 10.00 none. The
// remaining time is (total - done) / rate, truncated: 5 MiB left at 2 MiB/s is 2.5 s, shown as 2.
// In "slow", 1000 bytes in 2 s shows as 0.00, yet 60000 bytes at 500 B/s still gives 120 s, "2:00
// Min". Nothing done shows no remaining time. In "tick_wraps", 0x100 + 0x2E8 is 1000 ms.
INSTANTIATE_TEST_SUITE_P(
    Table, Rate,
    ::testing::Values(RateCase{"no_tick_passed", 1000, 1000, 100, 200, std::nullopt, std::nullopt},
                      RateCase{"two_mib_in_a_second", 0, 1000, 2 * kMiB, 2 * kMiB,
                               " 2.00 MByte/Sek", "Restzeit: 0 Sekunden"},
                      RateCase{"remaining_truncated", 0, 2500, 5 * kMiB, 10 * kMiB,
                               " 2.00 MByte/Sek", "Restzeit: 2 Sekunden"},
                      RateCase{"one_and_a_half", 0, 1000, 3 * kMiB / 2, 3 * kMiB, " 1.50 MByte/Sek",
                               "Restzeit: 1 Sekunden"},
                      RateCase{"ten_fill_the_width", 0, 1000, 10 * kMiB, 10 * kMiB * 3601,
                               "10.00 MByte/Sek", "Restzeit: 1:00:00 Std"},
                      RateCase{"nothing_done", 0, 1000, 0, 100, " 0.00 MByte/Sek", std::nullopt},
                      RateCase{"slow", 0, 2000, 1000, 61000, " 0.00 MByte/Sek",
                               "Restzeit: 2:00 Min"},
                      RateCase{"tick_wraps", 0xFFFFFF00u, 0x2E8u, 2 * kMiB, 4 * kMiB,
                               " 2.00 MByte/Sek", "Restzeit: 1 Sekunden"},
                      RateCase{"files_grew_past_the_total", 0, 1000, 3 * kMiB, 2 * kMiB,
                               " 3.00 MByte/Sek", "Restzeit: 0 Sekunden"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Progress, ElapsedTime) {
    const struct {
        uint32_t start;
        uint32_t now;
        const char* text;
    } cases[] = {{0, 999, "Zeit: 0 Sekunden"},
                 {0, 59999, "Zeit: 59 Sekunden"},
                 {1000, 3726999, "Zeit: 1:02:05 Std"},
                 {0xFFFFFC18u, 0x1F40u, "Zeit: 9 Sekunden"}};
    // Elapsed milliseconds are truncated to seconds: 999 ms is 0. From 1000 to 3726999 is 3725 s,
    // "1:02:05 Std". Across the wrap, 2^32 - 1000 to 8000 is 9000 ms.
    for (const auto& c : cases) {
        host.texts.startTick = c.start;
        host.tick = c.now;
        host.texts.ShowElapsed();
        EXPECT_EQ(host.events.back(), std::string("pane 169 now ") + c.text);
    }
}

TEST(FormatDuration, Cases) {
    const struct {
        uint32_t seconds;
        const char* text;
    } cases[] = {{0, "0 Sekunden"},       {7, "7 Sekunden"},
                 {59, "59 Sekunden"},     {60, "1:00 Min"},
                 {125, "2:05 Min"},       {3599, "59:59 Min"},
                 {3600, "1:00:00 Std"},   {3725, "1:02:05 Std"},
                 {90061, "25:01:01 Std"}, {4294967295u, "1193046:28:15 Std"}};
    // Under 60 s the text is plain seconds, under 3600 s it is M:SS Min, and above that H:MM:SS
    // Std. Hours are not capped: 4294967295 s is 1193046 h 28 min 15 s.
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

// The rate display between pairs comes once more than RefreshTime milliseconds have passed since
// the last one (or the start of the content phase), and once at the end. The clock here moves 60
// ms per pair; three pairs are compared.
TEST(RateDisplay, FollowsRefreshTimeBetweenPairs) {
    // Each pair moves the clock to 60, 120 and then 180 ms. A refresh of 59 is passed at every
    // pair, so there are three displays plus the one at the end. With 60, only 120 ms passes it.
    // With 180, only the end display comes.
    const struct {
        int32_t refreshTime;
        int displays;
    } cases[] = {{0, 4}, {59, 4}, {60, 2}, {100, 2}, {179, 2}, {180, 1}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refreshTime);
        TwoTrees trees;
        trees.PutBoth("a.txt", "aaaa");
        trees.PutBoth("b.txt", "bbbb");
        trees.PutBoth("c.txt", "cccc");
        trees.host.settings.RefreshTime = c.refreshTime;
        // The clock moves only when a "Lese Datei: " message is written, once per announced pair.
        trees.host.onPaneText = [&](int indicator, const std::string& text) {
            if (indicator == kPaneMessage && text.rfind("Lese Datei: ", 0) == 0) {
                trees.host.tick += 60;
            }
        };
        trees.Run();
        EXPECT_EQ(static_cast<int>(trees.host.PaneHistory(kPaneRate).size()), c.displays);
        // The 180 ms of the run truncate to 0 seconds.
        EXPECT_EQ(trees.host.panes.at(kPaneTime), "Zeit: 0 Sekunden");
    }
}

}  // namespace
}  // namespace dolvanik::test
