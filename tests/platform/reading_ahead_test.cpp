// What the content comparison's reading ahead stands on: many whole files read at once through
// io_uring, each with its own result; the system's notes of changes, seen at once by the thread
// that looks; and a machine that refuses both, where neither may fail the caller.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

#include "platform/change_watch.h"
#include "platform/file_ring.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/ring_setting.h"
#include "tests/support/subprocess.h"

namespace dolvanik::test {
namespace {

using platform::ChangeWatch;
using platform::FileRing;

// Every kind of file the comparison may meet, in one ring at once and then once more in the
// same slots: each is told with its own result at once, and what was read is the file's
// beginning.
TEST(FileRing, EachFileWithItsOwnResult) {
    std::unique_ptr<FileRing> ring = FileRing::Make(8);
    if (!ring) GTEST_SKIP() << "this kernel gives no io_uring that opens and reads files";
    TempDir temp;
    WriteFile(temp / "small", "hello");
    WriteFile(temp / "large", PatternContent(70000));
    MakeSymlink("small", temp / "link");
    MakeDirs(temp / "dir");
    MakeFifo(temp / "fifo");
    WriteFile(temp / "sub/deeper", "below");
    MakeFifo(temp / "fifo_with_writer");
    // A writer that holds the fifo open and writes nothing until the test ends.
    const int writer = ::open((temp / "fifo_with_writer").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const int dirFd = ::open(temp.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);

    constexpr int kSomeError = -1;
    struct Case {
        std::string name;
        size_t count;
        int error;  // or kSomeError
        size_t bytes;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"small", 6, 0, 5, "hello"},
        {"large", 1000, 0, 1000, PatternContent(70000).substr(0, 1000)},
        {"missing", 6, ENOENT, 0, ""},
        {"link", 6, ELOOP, 0, ""},
        // Not regular files: they fail at once (their reading is the caller's), a fifo with a
        // writer that wrote nothing too, never waiting for it.
        {"dir", 6, kSomeError, 0, ""},
        {"fifo", 6, kSomeError, 0, ""},
        {"fifo_with_writer", 6, kSomeError, 0, ""},
        {"sub/deeper", 6, 0, 5, "below"},
    };
    std::vector<std::string> buffers(cases.size(), std::string(1000, '\0'));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (unsigned slot = 0; slot < cases.size(); ++slot) {
            ring->Start(slot, dirFd, cases[slot].name.c_str(), buffers[slot].data(),
                        cases[slot].count, false);
        }
        std::map<unsigned, std::pair<int, size_t>> results;
        while (ring->Busy() > 0) {
            ASSERT_EQ(ring->Collect(true,
                                    [&](unsigned slot, int error, size_t bytes) {
                                        EXPECT_EQ(results.count(slot), 0u) << "told twice";
                                        results[slot] = {error, bytes};
                                    }),
                      0);
        }
        ASSERT_EQ(results.size(), cases.size());
        for (unsigned slot = 0; slot < cases.size(); ++slot) {
            SCOPED_TRACE(cases[slot].name);
            if (cases[slot].error == kSomeError) {
                EXPECT_NE(results[slot].first, 0);
            } else {
                EXPECT_EQ(results[slot].first, cases[slot].error);
            }
            EXPECT_EQ(results[slot].second, cases[slot].bytes);
            EXPECT_EQ(buffers[slot].substr(0, cases[slot].bytes), cases[slot].content);
        }
    }
    ring.reset();
    ::close(dirFd);
    ::close(writer);
}

// A change is noted for the file it touches alone, and the thread that made it sees the note
// at its next look, without waiting: with the ring's word and with a read at each look. Reading
// a file leaves no note.
TEST(ChangeWatch, EachChangeNotedAtOnceForItsFileAlone) {
    struct Case {
        const char* label;
        std::function<void(const std::string& path)> change;
        bool noted;
    };
    const std::vector<Case> cases = {
        {"read", [](const std::string& path) { ReadFile(path); }, false},
        {"appended", [](const std::string& path) { WriteFile(path, "content and more"); }, true},
        {"same_size_rewritten", [](const std::string& path) { WriteFile(path, "CONTENT"); }, true},
        {"cut", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 2), 0); }, true},
        {"rights", [](const std::string& path) { Chmod(path, 0600); }, true},
        {"times", [](const std::string& path) { SetMtime(path, 1000000000); }, true},
        {"removed", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }, true},
        {"renamed_onto",
         [](const std::string& path) {
             WriteFile(path + ".new", "content");
             ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         true},
        {"became_a_directory",
         [](const std::string& path) {
             ASSERT_EQ(::unlink(path.c_str()), 0);
             MakeDirs(path);
         },
         true},
    };
    for (bool ring : {true, false}) {
        RingSetting setting(ring);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (ring ? " ring" : " reads"));
            TempDir temp;
            WriteFile(temp / "a", "content");
            WriteFile(temp / "b", "content");
            ChangeWatch watch;
            ASSERT_TRUE(watch.Works());
            const int w = watch.Watch(temp.Path());
            if (w < 0) GTEST_SKIP() << temp.Path() << " is on a file system that is not watched";
            EXPECT_FALSE(watch.Changed(w, "a"));
            c.change(temp / "a");
            EXPECT_EQ(watch.Changed(w, "a"), c.noted);
            EXPECT_FALSE(watch.Changed(w, "b"));
            watch.Forget(w, "a");
            EXPECT_FALSE(watch.Changed(w, "a"));
        }
    }
}

// The directory itself removed or moved away: none of its files is what it was. A directory
// not watched (gone, or let go) tells nothing, so every file of it counts as changed.
TEST(ChangeWatch, DirectoryGoneOrNotWatched) {
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved);
        TempDir temp;
        WriteFile(temp / "dir/a", "content");
        ChangeWatch watch;
        const int w = watch.Watch(temp / "dir");
        if (w < 0) GTEST_SKIP() << temp.Path() << " is on a file system that is not watched";
        if (moved) {
            ASSERT_EQ(::rename((temp / "dir").c_str(), (temp / "elsewhere").c_str()), 0);
        } else {
            RemoveTree(temp / "dir");
        }
        EXPECT_TRUE(watch.Changed(w, "a"));
        EXPECT_TRUE(watch.Changed(w, "never_there"));
    }
    TempDir temp;
    ChangeWatch watch;
    EXPECT_EQ(watch.Watch(temp / "missing"), -1);
    EXPECT_TRUE(watch.Changed(-1, "a"));
    const int w = watch.Watch(temp.Path());
    if (w < 0) return;
    // Both sides in one directory hold one watch twice: it stays until both let go.
    EXPECT_EQ(watch.Watch(temp.Path()), w);
    watch.Unwatch(w);
    EXPECT_FALSE(watch.Changed(w, "a"));
    watch.Unwatch(w);
    EXPECT_TRUE(watch.Changed(w, "a"));
}

// A process that may open no more descriptors gets neither a ring nor notes, as a kernel
// without them gives none: nothing fails, every file counts as changed.
TEST(ReadingAhead, RefusedBySystemWithoutFailing) {
    const auto told = RunInChild(30, [] {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // The lowest free descriptor, the one the system would give next, made too high.
        int lowestFree = 0;
        while (::fcntl(lowestFree, F_GETFD) != -1) ++lowestFree;
        limit.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        std::string text;
        text += FileRing::Make(8) ? "ring " : "no ring ";
        ChangeWatch watch;
        text += watch.Works() ? "notes " : "no notes ";
        text += watch.Changed(watch.Watch("/tmp"), "x") ? "changed" : "unchanged";
        return text;
    });
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(*told, "no ring no notes changed");
}

TEST(FileRing, TurnedOffByTheEnvironment) {
    for (const char* value : {"1", "yes"}) {
        ::setenv("DOLVANIK_NO_IO_URING", value, 1);
        EXPECT_EQ(FileRing::Make(4), nullptr) << value;
    }
    ::setenv("DOLVANIK_NO_IO_URING", "0", 1);
    const bool withZero = FileRing::Make(4) != nullptr;
    ::unsetenv("DOLVANIK_NO_IO_URING");
    EXPECT_EQ(withZero, FileRing::Make(4) != nullptr);
}

}  // namespace
}  // namespace dolvanik::test
