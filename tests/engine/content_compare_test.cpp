// The two content comparison algorithms around the chunk size, and their error texts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine_fixture.h"
#include "tests/support/expected_texts.h"
#include "tests/support/subprocess.h"

namespace dolvanik::test {
namespace {

enum class Variant { kEqual, kLastByteDiffers, kFirstByteDiffers };

struct ChunkCase {
    size_t size;
    Variant variant;
    int algorithm;
};

// Reads of each file that advance the gauge: the first algorithm reads until a read returns
// nothing and counts only the reads that returned data; the second stops at a short chunk and
// counts every read.
int ExpectedGaugeSteps(const ChunkCase& c) {
    const size_t chunk = kCompareChunkSize;
    if (c.variant == Variant::kFirstByteDiffers && c.size > 0) return 1;
    if (c.variant == Variant::kLastByteDiffers && c.size > 0)
        return static_cast<int>((c.size + chunk - 1) / chunk);
    return c.algorithm == 0 ? static_cast<int>((c.size + chunk - 1) / chunk)
                            : static_cast<int>(c.size / chunk + 1);
}

class ChunkBoundaries : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkBoundaries, ResultAndBytesDone) {
    const ChunkCase& c = GetParam();
    TwoTrees trees;
    const std::string content = PatternContent(c.size);
    std::string other = content;
    if (c.size > 0 && c.variant == Variant::kLastByteDiffers) other.back() ^= 0x01;
    if (c.size > 0 && c.variant == Variant::kFirstByteDiffers) other.front() ^= 0x01;
    trees.Put(1, "f.bin", content);
    trees.Put(2, "f.bin", other);

    ContentComparison doc(&trees.host.texts);
    doc.runDir1 = trees.Dir1();
    doc.runDir2 = trees.Dir2();
    const int64_t savedDone = 1000;
    doc.doneBytes = savedDone;
    doc.totalBytes = 2 * static_cast<int64_t>(c.size) + 2000;
    trees.host.texts.refreshTime = 0;  // the gauge follows every chunk
    trees.host.tickStep = 1;
    trees.host.texts.lastGaugeTick = 0;

    const int64_t size = static_cast<int64_t>(c.size);
    const PairContent found = c.algorithm == 0
                                  ? doc.CompareContentsCFile("f.bin", size, "f.bin")
                                  : doc.CompareContentsReadFile("f.bin", size, "f.bin");

    const bool differs = c.size > 0 && c.variant != Variant::kEqual;
    EXPECT_EQ(found, differs ? PairContent::kDifferent : PairContent::kEqual);
    EXPECT_EQ(doc.PairFailure(), "");
    EXPECT_EQ(doc.doneBytes, savedDone + size);
    EXPECT_EQ(static_cast<int>(trees.host.gauge.size()), ExpectedGaugeSteps(c));
    if (c.variant == Variant::kEqual && !trees.host.gauge.empty()) {
        EXPECT_EQ(trees.host.gauge.back(),
                  static_cast<int>(static_cast<double>(doc.doneBytes) * 100.0 /
                                   static_cast<double>(doc.totalBytes)));
    }
    EXPECT_TRUE(trees.host.messages.empty());
    EXPECT_EQ(trees.host.events.front(), "pane 0 later " + ReadingFileText("f.bin"));
}

std::vector<ChunkCase> AllChunkCases() {
    std::vector<ChunkCase> cases;
    for (size_t size :
         {size_t{0}, size_t{1}, size_t{511999}, size_t{512000}, size_t{512001}, size_t{1024000}}) {
        for (Variant v : {Variant::kEqual, Variant::kLastByteDiffers, Variant::kFirstByteDiffers}) {
            if (size == 0 && v != Variant::kEqual) continue;
            for (int algorithm : {0, 1}) cases.push_back({size, v, algorithm});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothAlgorithms, ChunkBoundaries, ::testing::ValuesIn(AllChunkCases()),
                         [](const auto& info) {
                             const ChunkCase& c = info.param;
                             const char* v = c.variant == Variant::kEqual ? "equal"
                                             : c.variant == Variant::kLastByteDiffers
                                                 ? "last_byte_differs"
                                                 : "first_byte_differs";
                             return std::to_string(c.size) + "_bytes_" + v + "_algorithm" +
                                    std::to_string(c.algorithm);
                         });

// A pair that cannot be opened: the texts of each algorithm, in the log and as a message; the
// pair cannot be compared, its failure text holds those texts, and the bytes done stay as they
// were. Small pairs are opened one file after the other, larger ones both at once: the texts and
// their order are the same.
struct OpenFailureCase {
    int algorithm;
    bool missing1;
    bool missing2;
    size_t size;
};

class OpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailure, ReportedAndNotCompared) {
    const OpenFailureCase& c = GetParam();
    TwoTrees trees;
    const std::string content = PatternContent(c.size);
    if (!c.missing1) trees.Put(1, "sub/f.bin", content);
    if (!c.missing2) trees.Put(2, "sub/f.bin", content);
    ContentComparison doc(&trees.host.texts);
    doc.runDir1 = trees.Dir1();
    doc.runDir2 = trees.Dir2();
    doc.doneBytes = 77;
    const auto size = static_cast<int64_t>(c.size);
    const PairContent found = c.algorithm == 0
                                  ? doc.CompareContentsCFile("sub/f.bin", size, "sub/f.bin")
                                  : doc.CompareContentsReadFile("sub/f.bin", size, "sub/f.bin");
    EXPECT_EQ(found, PairContent::kUnreadable);
    EXPECT_EQ(doc.doneBytes, 77);

    const std::string path1 = trees.Path(1, "sub/f.bin");
    const std::string path2 = trees.Path(2, "sub/f.bin");
    std::vector<std::string> expected;
    if (c.algorithm == 0) {
        // The second file is not tried once the first has failed.
        expected.push_back(ReadErrorText(path1, path2, ENOENT));
    } else {
        if (c.missing1) expected.push_back(OpenErrorText(path1));
        if (c.missing2) expected.push_back(OpenErrorText(path2));
    }
    EXPECT_EQ(trees.host.messages, expected);
    EXPECT_EQ(trees.host.logLines, expected);
    EXPECT_EQ(doc.PairFailure(),
              expected.size() == 1 ? expected[0] : expected[0] + "\n" + expected[1]);
    // Each text goes to the log before it is shown.
    ASSERT_GE(trees.host.events.size(), 3u);
    EXPECT_EQ(trees.host.events[1], "log " + expected[0]);
    EXPECT_EQ(trees.host.events[2], "message " + expected[0]);
}

std::vector<OpenFailureCase> AllOpenFailureCases() {
    std::vector<OpenFailureCase> cases;
    for (int algorithm : {0, 1}) {
        for (size_t size : {size_t{4}, size_t{65536}}) {
            cases.push_back({algorithm, true, false, size});
            cases.push_back({algorithm, false, true, size});
            cases.push_back({algorithm, true, true, size});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, OpenFailure, ::testing::ValuesIn(AllOpenFailureCases()),
                         [](const auto& info) {
                             const OpenFailureCase& c = info.param;
                             const char* missing = !c.missing2   ? "first_missing"
                                                   : !c.missing1 ? "second_missing"
                                                                 : "both_missing";
                             return std::string(missing) + "_" + std::to_string(c.size) +
                                    "_bytes_algorithm" + std::to_string(c.algorithm + 1);
                         });

// A regular file whose reads wait for data that may never come (the kernel's message file) is a
// read error for both algorithms, and the run goes on. Only root can open that file; reading it
// takes the kernel messages waiting there from whoever else reads that file.
TEST(BlockingFile, IsAReadErrorForBothAlgorithms) {
    const std::string path = "/proc/kmsg";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << path << " cannot be opened here (it needs root)";
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) GTEST_SKIP() << path << " is not a regular file here";

    for (int algorithm : {0, 1}) {
        SCOPED_TRACE(algorithm);
        const auto messages = RunInChild(30, [algorithm] {
            ScriptedHost host;
            ContentComparison doc(&host.texts);
            doc.runDir1 = "/proc/";
            doc.runDir2 = "/proc/";
            const PairContent content = algorithm == 0
                                            ? doc.CompareContentsCFile("kmsg", 0, "kmsg")
                                            : doc.CompareContentsReadFile("kmsg", 0, "kmsg");
            std::string text = content == PairContent::kUnreadable ? "unreadable\n" : "read\n";
            for (const std::string& message : host.messages) text += message;
            return text;
        });
        ASSERT_TRUE(messages.has_value()) << "the comparison did not end";
        EXPECT_EQ(*messages, "unreadable\n" + ReadErrorText(path, path, EAGAIN));
    }
}

// A file the system reports with no size (the kernel's) is read to its end and compared by what
// its reads gave, as the scan's size of 0 cannot say where it ends.
TEST(SizelessFile, ComparedByWhatItReads) {
    const std::string path = "/proc/version";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) {
        GTEST_SKIP() << path << " is not a regular file without size here";
    }
    for (int algorithm : {0, 1}) {
        SCOPED_TRACE(algorithm);
        ScriptedHost host;
        ContentComparison doc(&host.texts);
        doc.runDir1 = "/proc/";
        doc.runDir2 = "/proc/";
        const PairContent found = algorithm == 0
                                      ? doc.CompareContentsCFile("version", 0, "version")
                                      : doc.CompareContentsReadFile("version", 0, "version");
        EXPECT_EQ(found, PairContent::kEqual);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_GT(doc.doneBytes, 0);
    }
}

// The error text of the first algorithm holds the system's text for the code, a line with the
// code, and the line breaks of the message around them.
TEST(ErrorTexts, ExactReadErrorText) {
    TwoTrees trees;
    trees.Put(2, "f", "x");
    ContentComparison doc(&trees.host.texts);
    doc.runDir1 = trees.Dir1();
    doc.runDir2 = trees.Dir2();
    doc.CompareContentsCFile("f", 1, "f");
    ASSERT_EQ(trees.host.messages.size(), 1u);
    EXPECT_EQ(trees.host.messages[0], "Fehler beim Lesen der Dateien:\n" + trees.Path(1, "f") +
                                          "\n" + trees.Path(2, "f") + "\n\n" +
                                          FormatSystemError(ENOENT) + "\n");
    EXPECT_EQ(FormatSystemError(ENOENT),
              platform::SystemErrorText(ENOENT) + "\nFehlercode = " + std::to_string(ENOENT));
}

TEST(ErrorTexts, FormatSystemError) {
    EXPECT_FALSE(platform::SystemErrorText(ENOENT).empty());
    EXPECT_EQ(FormatSystemError(EACCES),
              platform::SystemErrorText(EACCES) + "\nFehlercode = " + std::to_string(EACCES));
    // A code the system has no text for leaves the text part empty.
    EXPECT_EQ(platform::SystemErrorText(99999), "");
    EXPECT_EQ(FormatSystemError(99999), "\nFehlercode = 99999");
    EXPECT_EQ(FormatSystemError(-5), "\nFehlercode = -5");
}

}  // namespace
}  // namespace dolvanik::test
