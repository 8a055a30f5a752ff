// The sequence of one comparison run and what a cancel leaves in each phase.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"
#include "tests/support/expected_texts.h"

namespace dolvanik::test {
namespace {

// Whether `wanted` occur in `events` in this order (other events may stand between them).
::testing::AssertionResult InOrder(const std::vector<std::string>& events,
                                   const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& w : wanted) {
        while (at < events.size() && events[at] != w) ++at;
        if (at == events.size())
            return ::testing::AssertionFailure() << "missing or out of order: " << w;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

TEST(Run, CompletedRunSequence) {
    TwoTrees trees;
    trees.PutBoth("a.txt", "alpha");
    trees.Put(1, "b.txt", "beta");
    trees.host.title = "Dolvanik - Vergleich";
    trees.Run();

    const auto& events = trees.host.events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "pane 169 now ");
    EXPECT_TRUE(
        InOrder(events, {"pane 169 now ", std::string("title ") + kCancelTitle, "clear list",
                         std::string("pane 0 now ") + kReadingDir1, "pane 127 now Dateien: 2",
                         std::string("pane 0 now ") + kReadingDir2, "pane 127 now Dateien: 2",
                         "gauge 0", "pane 0 later " + ReadingFileText("a.txt"), "gauge 0",
                         "gauge -1", "pane 169 now Zeit: 0 Sekunden", "title Dolvanik - Vergleich",
                         "update views", "signal", "summary 2"}));
    EXPECT_EQ(events.back(), "summary 2");
    EXPECT_EQ(trees.host.title, "Dolvanik - Vergleich");
    EXPECT_EQ(trees.host.summaryCounts, (std::array<int, 6>{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(trees.host.updateViewsCalls, 1);
    EXPECT_EQ(trees.host.clearListCalls, 1);
    EXPECT_TRUE(trees.host.logLines.empty());
}

// The count and the gauge while the directories are read: every tenth record while directory 1
// is read (the gauge at 0), and the share of directory 2's files read so far while the record
// count is a multiple of ten.
TEST(Run, FileCountAndGaugeWhileReading) {
    TwoTrees trees;
    for (int i = 0; i < 20; ++i) trees.Put(1, "f" + std::to_string(i), "x");
    for (int i = 0; i < 10; ++i) trees.Put(2, "f" + std::to_string(i), "x");
    std::vector<int> gaugeAtDir2;
    trees.host.onPaneText = [&](int indicator, const std::string& text) {
        if (indicator == kPaneMessage && text == kReadingDir2) {
            gaugeAtDir2 = trees.host.gauge;
        }
    };
    trees.Run();
    // Directory 1: records 10 and 20, then the end of the pass.
    EXPECT_EQ(gaugeAtDir2, (std::vector<int>{0, 0, 0}));
    const auto files = trees.host.PaneHistory(kPaneFiles);
    ASSERT_GE(files.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(files.begin(), files.begin() + 3),
              (std::vector<std::string>{"Dateien: 10", "Dateien: 20", "Dateien: 20"}));
    // Directory 2: ten matched files leave 20 records, each shown with its share, and the end of
    // the pass shows it once more; then the content phase begins at 0.
    ASSERT_GE(trees.host.gauge.size(), 15u);
    const std::vector<int> dir2(trees.host.gauge.begin() + 3, trees.host.gauge.begin() + 15);
    EXPECT_EQ(dir2, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 50, 0}));
    EXPECT_EQ(files.back(), "Dateien: 20");
}

TEST(Run, NoSignalWithBeepOffButSummaryStillOpens) {
    TwoTrees trees;
    trees.PutBoth("a.txt", "alpha");
    trees.host.settings.Beep = 0;
    trees.Run();
    EXPECT_EQ(trees.host.signals, 0);
    EXPECT_EQ(trees.host.summaryCalls, 1);
}

// A run over two empty directories, or a missing directory 2: no record, no message.
TEST(Run, EmptyAndMissingDirectories) {
    TwoTrees trees;
    trees.Run();
    EXPECT_TRUE(trees.result.entries.empty());
    EXPECT_EQ(trees.host.summaryEntryCount, 0u);

    trees.Put(1, "a.txt", "alpha");
    trees.host.dir2 = trees.Dir2() + "missing/";
    trees.Run();
    EXPECT_EQ(trees.Flags(), (std::map<std::string, std::string>{{"a.txt", "1"}}));
    EXPECT_TRUE(trees.host.messages.empty());
}

enum class Phase { kReadingDir1, kReadingDir2, kSizes, kContents };

class CancelIn : public ::testing::TestWithParam<Phase> {};

// Directory 1 and directory 2 hold the same tree: three files at the top and one three levels
// down, all equal.
void MakeCancelTrees(TwoTrees& trees) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "x/y/z/deep.txt"}) {
        trees.PutBoth(name, std::string("content of ") + name);
    }
    trees.host.onlyDir1Subdirectories = 1;
}

TEST_P(CancelIn, DiscardsTheResult) {
    const Phase phase = GetParam();

    // A run without Escape tells how the polls fall into the phases: the scan of directory 2
    // begins when the message pane says so; the size phase polls once per record and the
    // content phase once per pair, at the end.
    int dir2FirstPoll = 0;
    int totalPolls = 0;
    size_t records = 0;
    {
        TwoTrees dry;
        MakeCancelTrees(dry);
        dry.host.onPaneText = [&](int indicator, const std::string& text) {
            if (indicator == kPaneMessage && text == kReadingDir2)
                dir2FirstPoll = dry.host.polls + 1;
        };
        dry.Run();
        totalPolls = dry.host.polls;
        records = dry.result.entries.size();
        ASSERT_EQ(records, 4u);
    }
    const int sizeFirstPoll = totalPolls - 2 * static_cast<int>(records) + 1;
    ASSERT_GT(sizeFirstPoll, dir2FirstPoll);

    TwoTrees trees;
    MakeCancelTrees(trees);
    switch (phase) {
        case Phase::kReadingDir1:
            trees.host.escapeAtPoll = dir2FirstPoll - 1;
            break;
        case Phase::kReadingDir2:
            trees.host.escapeAtPoll = sizeFirstPoll - 1;
            break;
        case Phase::kSizes:
            trees.host.escapeAtPoll = sizeFirstPoll + 1;
            break;
        case Phase::kContents:
            // Escape comes in while the first pair is compared; it is seen before the next one.
            trees.host.onPaneText = [&](int indicator, const std::string& text) {
                if (indicator == kPaneMessage && text.rfind("Lese Datei: ", 0) == 0) {
                    trees.host.PressEscape();
                }
            };
            break;
    }
    trees.Run();
    const ScriptedHost& host = trees.host;

    // Nothing is read or compared after the Escape.
    ASSERT_NE(host.escapePoll, 0);
    EXPECT_EQ(host.polls, host.escapePoll);
    EXPECT_TRUE(trees.result.cancelled);

    // What survives: nothing of the result, the directories of the run, "Dateien: 0", no gauge.
    EXPECT_TRUE(trees.result.entries.empty());
    EXPECT_TRUE(trees.result.nameIndex.empty());
    EXPECT_EQ(trees.result.runDir1, trees.Dir1());
    EXPECT_EQ(trees.result.runDir2, trees.Dir2());
    EXPECT_EQ(host.panes.at(kPaneFiles), "Dateien: 0");
    EXPECT_EQ(host.panes.at(kPaneMessage), "Vergleich abgebrochen");
    ASSERT_GE(host.gauge.size(), 2u);
    EXPECT_EQ(std::vector<int>(host.gauge.end() - 2, host.gauge.end()), (std::vector<int>{0, -1}));
    EXPECT_EQ(host.title, "Dolvanik");
    EXPECT_EQ(host.updateViewsCalls, 1);
    EXPECT_EQ(host.signals, 1);
    EXPECT_EQ(host.summaryCalls, 1);
    EXPECT_EQ(host.summaryEntryCount, 0u);

    const auto messagePane = host.PaneHistory(kPaneMessage);
    const bool dir2Read =
        std::find(messagePane.begin(), messagePane.end(), kReadingDir2) != messagePane.end();
    int pairsRead = 0;
    for (const std::string& text : messagePane) pairsRead += text.rfind("Lese Datei: ", 0) == 0;
    const std::string timePane = host.panes.at(kPaneTime);
    switch (phase) {
        case Phase::kReadingDir1:
            EXPECT_FALSE(dir2Read);
            EXPECT_EQ(timePane, "");
            EXPECT_EQ(host.panes.count(kPaneRate), 0u);
            break;
        case Phase::kReadingDir2:
            EXPECT_TRUE(dir2Read);
            EXPECT_EQ(pairsRead, 0);
            EXPECT_EQ(timePane, "");
            EXPECT_EQ(host.panes.count(kPaneRate), 0u);
            break;
        case Phase::kSizes:
            EXPECT_EQ(pairsRead, 0);
            EXPECT_EQ(timePane, "Zeit: 0 Sekunden");
            break;
        case Phase::kContents:
            EXPECT_EQ(pairsRead, 1);
            EXPECT_EQ(timePane, "Zeit: 0 Sekunden");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(EachPhase, CancelIn,
                         ::testing::Values(Phase::kReadingDir1, Phase::kReadingDir2, Phase::kSizes,
                                           Phase::kContents),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Phase::kReadingDir1:
                                     return "ReadingDirectory1";
                                 case Phase::kReadingDir2:
                                     return "ReadingDirectory2";
                                 case Phase::kSizes:
                                     return "SizePhase";
                                 case Phase::kContents:
                                     return "ContentPhase";
                             }
                             return "";
                         });

// Asked to keep them, a cancelled run keeps the records whose flag it had settled: the sizes
// settle "1", "2" and a "<>" of other size, the content phase the pair it finished. The pair it
// had not compared is gone, never shown as "=".
TEST(Run, CancelKeepsTheFinishedRecordsWhenAsked) {
    TwoTrees trees;
    trees.PutBoth("a.txt", "same");
    trees.PutBoth("b.txt", "same");
    trees.Put(1, "only1.txt", "x");
    trees.Put(2, "only2.txt", "y");
    trees.Put(1, "size.txt", "short");
    trees.Put(2, "size.txt", "longer");
    trees.host.settings.AbgebrochenBehalten = 1;
    trees.host.onPaneText = [&](int indicator, const std::string& text) {
        if (indicator == kPaneMessage && text.rfind("Lese Datei: ", 0) == 0)
            trees.host.PressEscape();
    };
    trees.Run();

    EXPECT_TRUE(trees.result.cancelled);
    std::map<std::string, std::string> flags = trees.Flags();
    // The first pair of the content phase is either of the two, by the order of the scan.
    const std::string finished = flags.count("a.txt") != 0 ? "a.txt" : "b.txt";
    EXPECT_EQ(flags,
              (std::map<std::string, std::string>{
                  {finished, "="}, {"only1.txt", "1"}, {"only2.txt", "2"}, {"size.txt", "<>"}}));
    // The index finds the kept records of directory 1, and no longer the dropped one.
    ASSERT_NE(trees.result.FindEntry("SIZE.TXT"), nullptr);
    EXPECT_EQ(trees.result.FindEntry("SIZE.TXT")->name, std::string_view("size.txt"));
    EXPECT_EQ(trees.result.FindEntry(finished == "a.txt" ? "b.txt" : "a.txt"), nullptr);
    EXPECT_EQ(trees.host.panes.at(kPaneFiles), "Dateien: 4");
    EXPECT_EQ(trees.host.panes.at(kPaneMessage), "Vergleich abgebrochen: Ergebnis unvollständig");
    EXPECT_EQ(trees.host.summaryEntryCount, 4u);

    // Cancelled while reading, nothing has its flag yet, and nothing is kept.
    TwoTrees reading;
    reading.PutBoth("a.txt", "same");
    reading.host.settings.AbgebrochenBehalten = 1;
    reading.host.escapeAtPoll = 1;
    reading.Run();
    EXPECT_TRUE(reading.result.cancelled);
    EXPECT_TRUE(reading.result.entries.empty());
}

// Escape in the content phase still shows the rate and the time of the phase.
TEST(Run, CancelInContentPhaseShowsRateAndTime) {
    TwoTrees trees;
    trees.PutBoth("a.txt", std::string(2048, 'a'));
    trees.PutBoth("b.txt", std::string(2048, 'b'));
    trees.host.tickStep = 250;
    trees.host.onPaneText = [&](int indicator, const std::string& text) {
        if (indicator == kPaneMessage && text.rfind("Lese Datei: ", 0) == 0)
            trees.host.PressEscape();
    };
    trees.Run();
    EXPECT_TRUE(trees.result.entries.empty());
    ASSERT_EQ(trees.host.panes.count(kPaneRate), 1u);
    EXPECT_NE(trees.host.panes.at(kPaneRate).find("MByte/Sek"), std::string::npos);
    EXPECT_EQ(trees.host.panes.at(kPaneTime).rfind("Zeit: ", 0), 0u);
}

// Escape pressed while a pair of many blocks is compared is seen after the block being read,
// not at the end of the pair: nothing more of the pair or of the pairs after it is read, and
// the run ends as a cancel between pairs does. Blocks are counted by the bytes done.
class CancelInsideAPair : public ::testing::TestWithParam<int> {};

TEST_P(CancelInsideAPair, StopsAfterTheCurrentBlock) {
    TwoTrees trees;
    trees.host.settings.Vergleichsalgorithmus = GetParam();
    const std::string content = PatternContent(5 * kCompareChunkSize + 1);
    trees.PutBoth("one.bin", content);
    trees.PutBoth("two.bin", content);
    trees.host.onPaneText = [&](int indicator, const std::string& text) {
        if (indicator == kPaneMessage && text.rfind("Lese Datei: ", 0) == 0)
            trees.host.PressEscape();
    };
    trees.Run();
    const ScriptedHost& host = trees.host;

    ASSERT_NE(host.escapePoll, 0);
    EXPECT_EQ(host.polls, host.escapePoll);  // no poll, and so no read, after the Escape
    EXPECT_TRUE(trees.result.cancelled);
    EXPECT_EQ(trees.host.texts.doneBytes, static_cast<int64_t>(kCompareChunkSize));
    int pairsRead = 0;
    for (const std::string& text : host.PaneHistory(kPaneMessage))
        pairsRead += text.rfind("Lese Datei: ", 0) == 0;
    EXPECT_EQ(pairsRead, 1);
    EXPECT_TRUE(host.messages.empty());

    EXPECT_TRUE(trees.result.entries.empty());
    EXPECT_EQ(host.panes.at(kPaneFiles), "Dateien: 0");
    EXPECT_EQ(host.panes.at(kPaneTime).rfind("Zeit: ", 0), 0u);
    EXPECT_EQ(host.summaryCalls, 1);
    EXPECT_EQ(host.summaryEntryCount, 0u);
}

INSTANTIATE_TEST_SUITE_P(BothAlgorithms, CancelInsideAPair, ::testing::Values(0, 1),
                         [](const auto& info) { return "algorithm" + std::to_string(info.param); });

}  // namespace
}  // namespace dolvanik::test
