// Bad input and faults met during a run: trees that change under the run, odd names, links,
// deep trees and large files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "engine_fixture.h"
#include "rows/csv_lines.h"
#include "rows/row_text.h"
#include "tests/support/expected_texts.h"

namespace dolvanik::test {
namespace {

using FlagMap = std::map<std::string, std::string>;

// A subdirectory of directory 2 that vanishes before the scan reaches it (here while directory 1
// is read) counts as empty, without a word; so does a directory 2 that vanishes as a whole.
TEST(ChangingTree, DirectoryVanishesDuringRun) {
    TwoTrees trees;
    trees.PutBoth("top.txt", "top");
    trees.Put(2, "gone/x.txt", "x");
    trees.Put(2, "gone/deeper/y.txt", "y");
    trees.host.onPoll = [&](int poll) {
        if (poll == 1) RemoveTree(trees.Dir2() + "gone");
    };
    trees.Run();
    EXPECT_EQ(trees.Flags(), (FlagMap{{"top.txt", "="}}));
    EXPECT_TRUE(trees.host.messages.empty());

    const int pollsBefore = trees.host.polls;
    trees.host.onPoll = [&](int poll) {
        if (poll == pollsBefore + 1) RemoveTree(trees.Dir2());
    };
    trees.Run();
    EXPECT_EQ(trees.Flags(), (FlagMap{{"top.txt", "1"}}));
    EXPECT_TRUE(trees.host.messages.empty());
    EXPECT_EQ(trees.host.summaryCalls, 2);
}

enum class Change { kVanish, kShrink, kGrow, kGrowPastChunk, kToDirectory, kToFifo };

struct ChangeCase {
    const char* label;
    Change change;
    int side;  // 1 or 2, or 0 for both
    int algorithm;
};

// Makes the change to the file at `path`.
void ChangeFile(Change change, const std::string& path, const std::string& content) {
    switch (change) {
        case Change::kVanish:
            ::unlink(path.c_str());
            break;
        case Change::kShrink:
            WriteFile(path, content.substr(0, content.size() / 2));
            break;
        case Change::kGrow:
            WriteFile(path, content + content);
            break;
        case Change::kGrowPastChunk:
            WriteFile(path, PatternContent(600000));
            break;
        case Change::kToDirectory:
            ::unlink(path.c_str());
            MakeDirs(path);
            break;
        case Change::kToFifo:
            ::unlink(path.c_str());
            MakeFifo(path);
            break;
    }
}

// The message for the changed file at `path`.
std::string ChangeText(Change change, int algorithm, const std::string& path,
                       const std::string& path1, const std::string& path2) {
    switch (change) {
        case Change::kVanish:
            return algorithm == 0 ? ReadErrorText(path1, path2, ENOENT) : OpenErrorText(path);
        case Change::kToDirectory:
        case Change::kToFifo:
            return NotRegularText(path);
        default:
            return ChangedText(path);
    }
}

class FileChangesAfterScan : public ::testing::TestWithParam<ChangeCase> {};

// The file changes just before its pair is compared. The error goes to the log and into a
// message, never a system text for "no error"; the pair is "<>" (its content is not known to be
// equal, though the scan saw the same size) and keeps the failure; the run goes on with the
// next pair.
TEST_P(FileChangesAfterScan, ReportedFlaggedUnequalAndRunGoesOn) {
    const ChangeCase& c = GetParam();
    TwoTrees trees;
    trees.host.settings.Vergleichsalgorithmus = c.algorithm;
    const std::string content = PatternContent(1000);
    trees.Put(1, "f.bin", content, kFixtureTime - 10);
    trees.Put(2, "f.bin", content);
    trees.PutBoth("g.bin", "other pair");
    const std::string path1 = trees.Path(1, "f.bin");
    const std::string path2 = trees.Path(2, "f.bin");
    std::vector<std::string> changed;
    if (c.side != 2) changed.push_back(path1);
    if (c.side != 1) changed.push_back(path2);
    trees.host.onPaneText = [&](int indicator, const std::string& text) {
        if (indicator != kPaneMessage || text != ReadingFileText("f.bin")) return;
        for (const std::string& path : changed) ChangeFile(c.change, path, content);
    };
    trees.Run();

    std::vector<std::string> expected;
    for (const std::string& path : changed) {
        expected.push_back(ChangeText(c.change, c.algorithm, path, path1, path2));
    }
    EXPECT_EQ(trees.host.messages, expected);
    EXPECT_EQ(trees.host.logLines, expected);
    EXPECT_EQ(trees.Flags(), (FlagMap{{"f.bin", "<>"}, {"g.bin", "="}}));
    std::string failure;
    for (const std::string& text : expected) failure += (failure.empty() ? "" : "\n") + text;
    for (const auto& entry : trees.result.entries) {
        const bool failed = entry->name == "f.bin";
        EXPECT_EQ(IsContentUnreadable(entry->state), failed) << entry->name;
        EXPECT_EQ(trees.result.FailureOf(*entry), failed ? failure : "") << entry->name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileChangesAfterScan,
    ::testing::Values(ChangeCase{"vanishes_in_dir1_algorithm1", Change::kVanish, 1, 0},
                      ChangeCase{"vanishes_in_dir2_algorithm1", Change::kVanish, 2, 0},
                      ChangeCase{"vanishes_in_dir1_algorithm2", Change::kVanish, 1, 1},
                      ChangeCase{"vanishes_in_dir2_algorithm2", Change::kVanish, 2, 1},
                      ChangeCase{"shrinks_in_dir1_algorithm1", Change::kShrink, 1, 0},
                      ChangeCase{"shrinks_in_dir2_algorithm2", Change::kShrink, 2, 1},
                      ChangeCase{"grows_in_dir1_algorithm2", Change::kGrow, 1, 1},
                      ChangeCase{"grows_in_dir2_algorithm1", Change::kGrow, 2, 0},
                      ChangeCase{"both_grow_alike_algorithm1", Change::kGrow, 0, 0},
                      ChangeCase{"both_grow_alike_algorithm2", Change::kGrow, 0, 1},
                      ChangeCase{"grows_past_a_chunk_algorithm1", Change::kGrowPastChunk, 1, 0},
                      ChangeCase{"grows_past_a_chunk_algorithm2", Change::kGrowPastChunk, 2, 1},
                      ChangeCase{"becomes_a_directory_algorithm1", Change::kToDirectory, 2, 0},
                      ChangeCase{"becomes_a_directory_algorithm2", Change::kToDirectory, 1, 1},
                      ChangeCase{"both_become_directories_algorithm1", Change::kToDirectory, 0, 0},
                      ChangeCase{"both_become_directories_algorithm2", Change::kToDirectory, 0, 1},
                      ChangeCase{"becomes_a_fifo_algorithm1", Change::kToFifo, 1, 0},
                      ChangeCase{"becomes_a_fifo_algorithm2", Change::kToFifo, 2, 1}),
    [](const auto& info) { return std::string(info.param.label); });

// A large pair, whose two files are read at the same time, with one file cut short after its
// first chunk was read: that file ends before the scan's size, which is reported as a change,
// and the pair is "<>". The run goes on and no thread is left behind.
size_t ThreadCount() {
#ifdef __SANITIZE_THREAD__
    // The thread sanitizer starts a thread of its own with the first thread the program makes:
    // made here once, so that it stands in every count.
    static const bool started = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)started;
#endif
    size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

class FileCutWhileRead : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(FileCutWhileRead, ReportedAndRunGoesOn) {
    const auto [side, algorithm] = GetParam();
    TwoTrees trees;
    trees.host.settings.Vergleichsalgorithmus = algorithm;
    const std::string content = PatternContent(2 * kCompareChunkSize + 100);
    trees.Put(1, "f.bin", content, kFixtureTime - 10);
    trees.Put(2, "f.bin", content);
    trees.PutBoth("g.bin", content);
    const std::string cut = trees.Path(side, "f.bin");
    bool inPair = false;
    trees.host.onPaneText = [&](int indicator, const std::string& text) {
        if (indicator == kPaneMessage) inPair = text == ReadingFileText("f.bin");
    };
    trees.host.onPoll = [&](int) {
        // The poll after the pair's first chunk.
        if (inPair && ::truncate(cut.c_str(), kCompareChunkSize + 10) == 0) inPair = false;
    };
    const size_t threadsBefore = ThreadCount();
    trees.Run();
    EXPECT_EQ(ThreadCount(), threadsBefore);

    EXPECT_EQ(trees.host.messages, std::vector<std::string>{ChangedText(cut)});
    EXPECT_EQ(trees.Flags(), (FlagMap{{"f.bin", "<>"}, {"g.bin", "="}}));
}

INSTANTIATE_TEST_SUITE_P(SidesAndAlgorithms, FileCutWhileRead,
                         ::testing::Combine(::testing::Values(1, 2), ::testing::Values(0, 1)),
                         [](const auto& info) {
                             return "dir" + std::to_string(std::get<0>(info.param)) + "_algorithm" +
                                    std::to_string(std::get<1>(info.param) + 1);
                         });

// Several pairs that fail, each changed just before it is compared: every error is reported in
// the order the pairs are read, in the log as in the messages, and each failing pair is "<>";
// the pairs between them are compared as usual.
struct FailingPair {
    const char* name;
    Change change;  // kVanish, kShrink or kGrow; the other pairs stay as they are
    int side;
};

class SeveralFailingPairs : public ::testing::TestWithParam<int> {};

TEST_P(SeveralFailingPairs, ErrorsInTheOrderThePairsAreRead) {
    const int algorithm = GetParam();
    const std::vector<FailingPair> failing = {{"b.bin", Change::kVanish, 1},
                                              {"c.bin", Change::kShrink, 2},
                                              {"e.bin", Change::kVanish, 2},
                                              {"f.bin", Change::kGrow, 1}};
    TwoTrees trees;
    trees.host.settings.Vergleichsalgorithmus = algorithm;
    const std::string content = PatternContent(3000);
    FlagMap expectedFlags;
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin", "e.bin", "f.bin", "g.bin"}) {
        trees.Put(1, name, content, kFixtureTime - 10);
        trees.Put(2, name, content);
        expectedFlags[name] = "1<2D";
    }
    std::vector<std::string> expected;
    trees.host.onPaneText = [&](int indicator, const std::string& text) {
        if (indicator != kPaneMessage) return;
        for (const FailingPair& pair : failing) {
            if (text != ReadingFileText(pair.name)) continue;
            const std::string path = trees.Path(pair.side, pair.name);
            const std::string path1 = trees.Path(1, pair.name);
            const std::string path2 = trees.Path(2, pair.name);
            ChangeFile(pair.change, path, content);
            expected.push_back(ChangeText(pair.change, algorithm, path, path1, path2));
            expectedFlags[pair.name] = "<>";
        }
    };
    trees.Run();

    ASSERT_EQ(expected.size(), failing.size());
    EXPECT_EQ(trees.host.messages, expected);
    EXPECT_EQ(trees.host.logLines, expected);
    EXPECT_EQ(trees.Flags(), expectedFlags);
}

INSTANTIATE_TEST_SUITE_P(BothAlgorithms, SeveralFailingPairs, ::testing::Values(0, 1),
                         [](const auto& info) { return "algorithm" + std::to_string(info.param); });

// Many pairs, more than the comparison keeps open files for at a time: no file and no thread of
// the comparison outlives the run, whether it ends or is cancelled in the middle (then nothing
// is read after the Escape).
size_t OpenDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

struct ManyPairsCase {
    const char* label;
    int algorithm;
    int escapeAtPair;  // 0: no Escape
};

class ManyPairs : public ::testing::TestWithParam<ManyPairsCase> {};

TEST_P(ManyPairs, NoFileNorThreadOutlivesTheRun) {
    const ManyPairsCase& c = GetParam();
    constexpr int kPairs = 600;
    TwoTrees trees;
    trees.host.settings.Vergleichsalgorithmus = c.algorithm;
    for (int i = 0; i < kPairs; ++i) {
        trees.PutBoth("dir" + std::to_string(i % 7) + "/p" + std::to_string(i) + ".bin",
                      PatternContent(100 + i));
    }
    trees.PutBoth("large.bin", PatternContent(kCompareChunkSize + 5));
    int announced = 0;
    trees.host.onPaneText = [&](int indicator, const std::string& text) {
        if (indicator != kPaneMessage || text.rfind("Lese Datei: ", 0) != 0) return;
        if (++announced == c.escapeAtPair) trees.host.PressEscape();
    };
    const size_t descriptorsBefore = OpenDescriptorCount();
    const size_t threadsBefore = ThreadCount();
    trees.Run();
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_TRUE(trees.host.messages.empty());

    if (c.escapeAtPair == 0) {
        EXPECT_EQ(announced, kPairs + 1);
        ASSERT_EQ(trees.result.entries.size(), static_cast<size_t>(kPairs + 1));
        for (const auto& [name, flag] : trees.Flags()) EXPECT_EQ(flag, "=") << name;
    } else {
        EXPECT_EQ(announced, c.escapeAtPair);
        EXPECT_EQ(trees.host.polls, trees.host.escapePoll);
        EXPECT_TRUE(trees.result.cancelled);
        EXPECT_TRUE(trees.result.entries.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ManyPairs,
                         ::testing::Values(ManyPairsCase{"to_the_end_algorithm1", 0, 0},
                                           ManyPairsCase{"to_the_end_algorithm2", 1, 0},
                                           ManyPairsCase{"escape_at_pair_300_algorithm1", 0, 300},
                                           ManyPairsCase{"escape_at_pair_300_algorithm2", 1, 300},
                                           ManyPairsCase{"escape_at_pair_40_algorithm2", 1, 40}),
                         [](const auto& info) { return std::string(info.param.label); });

// Names that are not UTF-8, hold ";" or a line feed, or begin with blanks: listed, paired,
// compared and written byte for byte.
TEST(OddNames, ListedPairedComparedWritten) {
    const std::vector<std::string> names = {"\xff\xfe\x80.bin", "a;b.txt",        "line\nfeed.txt",
                                            "  leading.txt",    "trailing.txt  ", "\xc3(.txt"};
    for (int algorithm : {0, 1}) {
        SCOPED_TRACE(algorithm);
        TwoTrees trees;
        trees.host.settings.Vergleichsalgorithmus = algorithm;
        FlagMap expected;
        for (const std::string& name : names) {
            trees.PutBoth(name, "same");
            trees.Put(1, "differs_" + name, "1111");
            trees.Put(2, "differs_" + name, "1112");
            trees.Put(1, "sub " + name + "/in", "x");
            trees.Put(2, "sub " + name + "/in", "x");
            expected[name] = "=";
            expected["differs_" + name] = "<>";
            expected["sub " + name + "/in"] = "=";
        }
        trees.Run();
        EXPECT_EQ(trees.Flags(), expected);
        EXPECT_TRUE(trees.host.messages.empty());
        for (const auto& entry : trees.result.entries) {
            const std::string line = CsvLine(RowCells(*entry));
            // A name that a reader would split is quoted (none of these holds a quote mark).
            std::string field(entry->name);
            if (field.find_first_of(";\n") != std::string::npos) field = '"' + field + '"';
            EXPECT_EQ(line.rfind(FlagCode(entry->state) + ";" + field + ";", 0), 0u) << line;
        }
    }
}

// Links: a link to a file is the file; a link to a directory (here one above it, which would
// loop) is never entered; a dangling link is skipped.
TEST(Links, NoLoopsAndNoDanglingLinks) {
    TwoTrees trees;
    trees.PutBoth("real.txt", "real");
    trees.PutBoth("sub/file.txt", "file");
    MakeSymlink("real.txt", trees.Path(1, "link.txt"));
    trees.Put(2, "link.txt", "real");
    MakeSymlink("..", trees.Path(1, "sub/up"));
    MakeSymlink(".", trees.Path(1, "loop"));
    MakeSymlink(trees.Dir1(), trees.Path(2, "sub/absolute_up"));
    MakeSymlink("nowhere", trees.Path(1, "dangling"));
    MakeSymlink("nowhere", trees.Path(2, "dangling2"));
    trees.Run();
    EXPECT_EQ(trees.Flags(),
              (FlagMap{{"real.txt", "="}, {"sub/file.txt", "="}, {"link.txt", "="}}));
    EXPECT_TRUE(trees.host.messages.empty());
}

// A tree deeper than 100 levels whose paths are far longer than 260 bytes, and a file name of
// 255 bytes.
TEST(DeepTrees, DeepAndLongPaths) {
    std::string deep;
    for (int level = 0; level < 110; ++level) deep += "level_" + std::to_string(level) + "/";
    deep += "bottom.txt";
    const std::string longName = std::string(251, 'n') + ".txt";
    for (int algorithm : {0, 1}) {
        SCOPED_TRACE(algorithm);
        TwoTrees trees;
        trees.host.settings.Vergleichsalgorithmus = algorithm;
        trees.Put(1, deep, "deep one");
        trees.Put(2, deep, "deep two");
        trees.PutBoth(longName, "long");
        trees.PutBoth(std::string(200, 'd') + "/" + longName, "longer");
        trees.Run();
        EXPECT_EQ(trees.Flags(), (FlagMap{{deep, "<>"},
                                          {longName, "="},
                                          {std::string(200, 'd') + "/" + longName, "="}}));
        EXPECT_GT(deep.size(), 260u);
        EXPECT_TRUE(trees.host.messages.empty());
    }
}

}  // namespace
}  // namespace dolvanik::test
