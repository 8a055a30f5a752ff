// The content comparison reads pairs ahead of their announcement. What the user sees must be
// what a comparison that reads each pair when it announces it shows: a file that changes after
// it was read ahead is seen changed; a run with io_uring, without it, and where the system
// refuses it tells the same events in the same order; and no more than 64 files are open at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <sstream>

#include "engine/pairs_in_flight.h"
#include "engine_fixture.h"
#include "platform/file_ring.h"
#include "tests/support/expected_texts.h"
#include "tests/support/ring_setting.h"
#include "tests/support/subprocess.h"

namespace dolvanik::test {
namespace {

using FlagMap = std::map<std::string, std::string>;

enum class Late {
    kVanish,
    kShrink,
    kGrow,
    kToDirectory,
    kToFifo,
    kRewritten,           // the same size, another last byte
    kTouched,             // only its time
    kReplacedByRename,    // another file of the same size renamed onto it
    kLinkTargetRewritten  // the file is a link; the file it leads to is rewritten
};

struct LateCase {
    const char* label;
    Late change;
    int side;
};

struct LateRun {
    LateCase change;
    size_t size;
    int algorithm;
    bool ring;
};

class FileChangesAfterReadAhead : public ::testing::TestWithParam<LateRun> {};

// The pair is read ahead to its end and found equal; then a file changes; then the pair is
// announced and its verdict given: as if read only now, with the messages of a pair read now.
TEST_P(FileChangesAfterReadAhead, SeenAsIfReadWhenAnnounced) {
    const LateRun& run = GetParam();
    const LateCase& c = run.change;
    RingSetting setting(run.ring);
    TwoTrees trees;
    const std::string content = PatternContent(run.size);
    std::string other = content;
    other.back() ^= 0x01;
    const auto size = static_cast<int64_t>(run.size);
    if (c.change == Late::kLinkTargetRewritten) {
        trees.Put(1, "f.bin", content);
        trees.Put(2, "f.bin", content);
        trees.Put(c.side, "elsewhere/real.bin", content);
        ::unlink(trees.Path(c.side, "f.bin").c_str());
        MakeSymlink("elsewhere/real.bin", trees.Path(c.side, "f.bin"));
    } else {
        trees.PutBoth("f.bin", content);
    }
    ContentComparison doc(&trees.host.texts);
    doc.Start(trees.Dir1(), trees.Dir2());
    doc.totalBytes = size;
    std::unique_ptr<PairsInFlight> ahead =
        doc.ReadAhead(1, [&](size_t, std::string& name1, std::string& name2, int64_t& bytes) {
            name1 = name2 = "f.bin";
            bytes = size;
        });
    ASSERT_NE(ahead, nullptr);
    // Asked for more chunks than there are: told only once the pair is read to its end.
    const PairsInFlight::Progress read = ahead->Wait(0, std::numeric_limits<int64_t>::max());
    ASSERT_EQ(read.finding, PairsInFlight::Finding::kEqual);

    const std::string path = trees.Path(c.side, "f.bin");
    PairContent expected = PairContent::kUnreadable;
    std::vector<std::string> messages;
    switch (c.change) {
        case Late::kVanish:
            ::unlink(path.c_str());
            messages.push_back(run.algorithm == 0 ? ReadErrorText(trees.Path(1, "f.bin"),
                                                                  trees.Path(2, "f.bin"), ENOENT)
                                                  : OpenErrorText(path));
            break;
        case Late::kShrink:
            WriteFile(path, content.substr(0, content.size() / 2));
            messages.push_back(ChangedText(path));
            break;
        case Late::kGrow:
            WriteFile(path, content + "more");
            messages.push_back(ChangedText(path));
            break;
        case Late::kToDirectory:
            ::unlink(path.c_str());
            MakeDirs(path);
            messages.push_back(NotRegularText(path));
            break;
        case Late::kToFifo:
            ::unlink(path.c_str());
            MakeFifo(path);
            messages.push_back(NotRegularText(path));
            break;
        case Late::kRewritten:
            WriteFile(path, other);
            expected = PairContent::kDifferent;
            break;
        case Late::kTouched:
            SetMtime(path, kFixtureTime + 99);
            expected = PairContent::kEqual;
            break;
        case Late::kReplacedByRename:
            WriteFile(path + ".new", other);
            ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
            expected = PairContent::kDifferent;
            break;
        case Late::kLinkTargetRewritten:
            WriteFile(trees.Path(c.side, "elsewhere/real.bin"), other);
            expected = PairContent::kDifferent;
            break;
    }
    const PairContent found =
        doc.ComparePair(run.algorithm == 1, ahead.get(), 0, "f.bin", size, "f.bin");
    EXPECT_EQ(found, expected);
    EXPECT_EQ(trees.host.messages, messages);
    EXPECT_EQ(doc.PairFailure(), messages.empty() ? "" : messages[0]);
    ahead.reset();
    doc.Finish();
}

std::vector<LateRun> AllLateRuns() {
    const std::vector<LateCase> changes = {
        {"vanishes_in_dir1", Late::kVanish, 1},
        {"vanishes_in_dir2", Late::kVanish, 2},
        {"shrinks", Late::kShrink, 2},
        {"grows", Late::kGrow, 1},
        {"becomes_a_directory", Late::kToDirectory, 2},
        {"becomes_a_fifo", Late::kToFifo, 1},
        {"rewritten_same_size", Late::kRewritten, 2},
        {"touched", Late::kTouched, 1},
        {"replaced_by_rename", Late::kReplacedByRename, 2},
        {"link_target_rewritten", Late::kLinkTargetRewritten, 1},
    };
    std::vector<LateRun> runs;
    for (const LateCase& change : changes) {
        // Small pairs are read whole (through io_uring where there is one), large ones chunk by
        // chunk.
        for (size_t size : {size_t{1000}, 2 * kCompareChunkSize + 100}) {
            for (int algorithm : {0, 1}) {
                for (bool ring : {true, false}) runs.push_back({change, size, algorithm, ring});
            }
        }
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Table, FileChangesAfterReadAhead, ::testing::ValuesIn(AllLateRuns()),
                         [](const auto& info) {
                             const LateRun& run = info.param;
                             return std::string(run.change.label) + "_" + std::to_string(run.size) +
                                    "_bytes_algorithm" + std::to_string(run.algorithm + 1) +
                                    (run.ring ? "_ring" : "_no_ring");
                         });

// A file that became a fifo after the scan, with a writer that holds it open and writes nothing:
// reading it ahead never waits for the writer, and the pair is told as not a regular file.
TEST(ReadingAhead, FifoWithAWriterHoldsNothing) {
    for (bool ring : {true, false}) {
        SCOPED_TRACE(ring);
        const auto told = RunInChild(30, [ring] {
            RingSetting setting(ring);
            TwoTrees trees;
            trees.PutBoth("f.bin", "content");
            MakeFifo(trees.Path(2, "g.bin"));
            const int writer = ::open(trees.Path(2, "g.bin").c_str(), O_RDWR | O_CLOEXEC);
            ContentComparison doc(&trees.host.texts);
            doc.Start(trees.Dir1(), trees.Dir2());
            std::unique_ptr<PairsInFlight> ahead =
                doc.ReadAhead(1, [](size_t, std::string& name1, std::string& name2, int64_t& size) {
                    name1 = "f.bin";
                    name2 = "g.bin";
                    size = 7;
                });
            const PairContent found = doc.ComparePair(true, ahead.get(), 0, "f.bin", 7, "g.bin");
            ahead.reset();
            doc.Finish();
            ::close(writer);
            std::string text = found == PairContent::kUnreadable ? "unreadable\n" : "read\n";
            for (const std::string& message : trees.host.messages) text += message + "\n";
            return text + (trees.host.messages ==
                                   std::vector<std::string>{NotRegularText(trees.Path(2, "g.bin"))}
                               ? "as expected"
                               : "other messages");
        });
        ASSERT_TRUE(told.has_value()) << "the reading waited for the fifo's writer";
        EXPECT_EQ(told->substr(0, told->find('\n')), "unreadable");
        EXPECT_NE(told->find("as expected"), std::string::npos) << *told;
    }
}

// A tree with a bit of everything: small pairs and large ones, equal and differing, a pair that
// cannot be read, one that changes when announced, a link, a fifo. Made anew before each run.
void MakeMixedTrees(TwoTrees& trees) {
    RemoveTree(trees.Dir1());
    RemoveTree(trees.Dir2());
    MakeDirs(trees.Dir1());
    MakeDirs(trees.Dir2());
    for (int i = 0; i < 150; ++i) {
        const std::string name = "d" + std::to_string(i % 5) + "/p" + std::to_string(i) + ".txt";
        const std::string content = PatternContent(10 + static_cast<size_t>(i) * 37);
        trees.Put(1, name, content);
        trees.Put(2, name, i % 17 == 3 ? PatternContent(content.size(), 'x') : content);
    }
    trees.PutBoth("large/equal.bin", PatternContent(3 * kCompareChunkSize + 5));
    trees.Put(1, "large/differs.bin", PatternContent(2 * kCompareChunkSize));
    trees.Put(2, "large/differs.bin", PatternContent(2 * kCompareChunkSize, 'y'));
    trees.PutBoth("medium.bin", PatternContent(100000));
    trees.PutBoth("gone.txt", "gone soon");
    trees.PutBoth("cut.txt", "cut when announced");
    trees.Put(1, "link.txt", "through a link");
    MakeSymlink("large/equal.bin", trees.Path(2, "link.bin"));
    trees.Put(1, "link.bin", PatternContent(3 * kCompareChunkSize + 5));
    MakeFifo(trees.Path(1, "fifo"));
    MakeFifo(trees.Path(2, "fifo"));
    trees.host.onPaneText = [&trees](int indicator, const std::string& text) {
        if (indicator != kPaneMessage) return;
        if (text == ReadingFileText("gone.txt")) ::unlink(trees.Path(2, "gone.txt").c_str());
        if (text == ReadingFileText("cut.txt")) WriteFile(trees.Path(1, "cut.txt"), "cut");
    };
}

// Everything the run told, in order, and its flags.
std::string RunMixed(TwoTrees& trees) {
    MakeMixedTrees(trees);
    const size_t before = trees.host.events.size();
    trees.Run();
    std::string told;
    for (size_t i = before; i < trees.host.events.size(); ++i) told += trees.host.events[i] + "\n";
    for (const auto& [name, flag] : trees.Flags()) told += flag + " " + name + "\n";
    return told;
}

// The system's refusal of io_uring, as a filter of system calls makes it (and as a kernel
// without it does): io_uring_setup fails with ENOSYS. False when no filter can be set here.
bool RefuseIoUring() {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The same run with io_uring, without it as the environment asks, and where the system refuses
// it: the same events in the same order, messages and flags alike.
TEST(ReadingAhead, SameRunWithoutIoUring) {
    TwoTrees trees;
    const std::string withRing = RunMixed(trees);
    EXPECT_NE(withRing.find("gone.txt"), std::string::npos);
    {
        RingSetting setting(false);
        EXPECT_EQ(RunMixed(trees), withRing);
    }
    const auto refused = RunInChild(60, [&trees] {
        if (!RefuseIoUring()) return std::string("no filter");
        if (platform::FileRing::Make(4) != nullptr) return std::string("not refused");
        return RunMixed(trees);
    });
    ASSERT_TRUE(refused.has_value()) << "the run where io_uring is refused did not end";
    if (*refused == "no filter") GTEST_SKIP() << "no filter of system calls can be set here";
    EXPECT_EQ(*refused, withRing);
}

// The regular files of the trees the process holds open: by its descriptors, and in the tables
// of its io_uring rings (files opened there have no descriptor; the ring's entry in
// /proc/self/fdinfo lists them).
size_t OpenTreeFiles(const std::string& root) {
    size_t count = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (error) continue;
        struct stat st {};
        if (target.rfind(root, 0) == 0 && ::stat(fd.path().c_str(), &st) == 0 &&
            S_ISREG(st.st_mode)) {
            ++count;
        } else if (target == "anon_inode:[io_uring]") {
            std::istringstream info(ReadFile("/proc/self/fdinfo/" + fd.path().filename().string()));
            bool inFiles = false;
            for (std::string line; std::getline(info, line);) {
                if (line.rfind("UserFiles:", 0) == 0) {
                    inFiles = true;
                } else if (inFiles && line.find(": ") != std::string::npos &&
                           line.find(": " + root) != std::string::npos) {
                    ++count;
                } else if (inFiles && line.rfind("UserBufs:", 0) == 0) {
                    inFiles = false;
                }
            }
        }
    }
    return count;
}

// Many small pairs and some large: whenever a pair is announced, at most 64 files of the trees
// are open, however many are read ahead.
TEST(ReadingAhead, AtMost64FilesOpen) {
    for (bool ring : {true, false}) {
        SCOPED_TRACE(ring);
        RingSetting setting(ring);
        TwoTrees trees;
        for (int i = 0; i < 1500; ++i) {
            trees.PutBoth("d" + std::to_string(i % 3) + "/p" + std::to_string(i),
                          PatternContent(static_cast<size_t>(i % 50) * 100 + 1));
            if (i % 300 == 0) trees.PutBoth("l" + std::to_string(i), PatternContent(700000));
        }
        const std::string root = std::filesystem::path(trees.Dir1()).parent_path().parent_path();
        size_t most = 0;
        trees.host.onPaneText = [&](int indicator, const std::string& text) {
            if (indicator == kPaneMessage && text.rfind("Lese Datei: ", 0) == 0)
                most = std::max(most, OpenTreeFiles(root));
        };
        trees.Run();
        EXPECT_LE(most, 64u);
        EXPECT_EQ(OpenTreeFiles(root), 0u);
        for (const auto& [name, flag] : trees.Flags()) EXPECT_EQ(flag, "=") << name;
    }
}

}  // namespace
}  // namespace dolvanik::test
