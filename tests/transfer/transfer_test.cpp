// Copying and moving the marked files: every failure is reported and nothing is ever lost.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "platform/file_transfer.h"
#include "platform/system_error.h"
#include "tests/support/compare_entries.h"
#include "tests/support/fixture_tree.h"
#include "transfer/transfer_run.h"

namespace dolvanik {
namespace {

using test::Entry;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class RecordingTransferHost : public TransferHost {
  public:
    std::vector<std::string> log;
    std::vector<std::string> messages;
    std::vector<std::string> names;
    int progress = 0;
    void WriteLog(const std::string& text) override { log.push_back(text); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowCurrentName(const std::string& name) override { names.push_back(name); }
    void SetProgress(int done) override { progress = done; }
};

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A fresh directory on another file system than `beside` (in /dev/shm), removed again.
class OtherFileSystemDir {
  public:
    explicit OtherFileSystemDir(const TempDir& beside) {
        struct stat shm, here;
        if (::stat("/dev/shm", &shm) != 0 || ::stat(beside.Path().c_str(), &here) != 0 ||
            shm.st_dev == here.st_dev) {
            return;
        }
        char pattern[] = "/dev/shm/dolvanik-move-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        ::chmod(pattern, 0755);
        path_ = std::string(pattern) + "/";
    }
    ~OtherFileSystemDir() {
        if (!path_.empty()) test::RemoveTree(path_);
    }
    // The directory, ending in "/"; empty when there is none.
    const std::string& Path() const { return path_; }
    static const char* Reason() {
        return "/dev/shm is missing or on the same file system as the temporary folder";
    }

  private:
    std::string path_;
};

// Names in a directory that the transfer must never leave behind.
bool HasTemporaryFiles(const std::string& dir) {
    for (const std::string& name : test::ListNames(dir)) {
        if (name.rfind(".dolvanik-", 0) == 0) return true;
    }
    return false;
}

// How a child process ended: its exit status, or the signal that ended it.
struct ChildEnd {
    int status = -1;  // -1 when a signal ended it
    int signal = 0;
};

// Runs `operation` in a child process; `prepare` runs in the child first (to drop privileges or
// set limits). An alarm ends a child that hangs, so that a regression cannot stall the tests.
ChildEnd RunChild(const std::function<void()>& prepare, const std::function<int()>& operation) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(30);
        prepare();
        ::_exit(operation() & 0xFF);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
    return {WEXITSTATUS(status), 0};
}

// What `operation` returned in a child process, or -1 when a signal ended it.
int InChild(const std::function<void()>& prepare, const std::function<int()>& operation) {
    return RunChild(prepare, operation).status;
}

// In a child process: a write beyond the first megabyte of a file fails (EFBIG), as on a full
// file system.
void FailAfterOneMegabyte() {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// In a child process: a write beyond the first megabyte of a file kills the process there.
void KillAfterOneMegabyte() {
    struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
    struct rlimit limit = {1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void BecomeNobody() {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
}

// The failure text of a copy (or a move) of `path`, with the system's code and its reason.
std::string Failed(const std::string& path, int code, bool move = false) {
    return "Datei: " + path + " kann nicht " + (move ? "verschoben" : "kopiert") +
           " werden.\nFehlercode = " + std::to_string(code) + " (" +
           platform::SystemErrorText(code) + ")\n";
}

// The copy and the move of `source` to the file `name` beneath the target directory `dir`.
int Copy(const std::string& source, const std::string& dir, const std::string& name) {
    return platform::CopyFileReplacing(source, dir, name);
}
int Move(const std::string& source, const std::string& dir, const std::string& name) {
    return platform::MoveFileNoReplace(source, dir, name);
}

// A file's content as a snapshot keeps it: long contents by their size and a hash.
std::string Shown(const std::string& content) {
    if (content.size() <= 100) return content;
    return std::to_string(content.size()) + " bytes #" +
           std::to_string(std::hash<std::string>{}(content));
}

// Everything beneath `dir` (ending in "/"): files with their content and mode, directories, and
// links with what they point to. Links are not entered.
std::map<std::string, std::string> Snapshot(const std::string& dir,
                                            const std::string& prefix = "") {
    std::map<std::string, std::string> tree;
    for (const std::string& name : test::ListNames(dir + prefix)) {
        const std::string relative = prefix + name;
        struct stat st;
        if (::lstat((dir + relative).c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            ssize_t n = ::readlink((dir + relative).c_str(), target, sizeof target);
            tree[relative] = "-> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        } else if (S_ISDIR(st.st_mode)) {
            tree[relative + "/"] = "directory";
            tree.merge(Snapshot(dir, relative + "/"));
        } else {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o ", st.st_mode & 07777);
            tree[relative] =
                mode + (S_ISREG(st.st_mode) ? Shown(ReadFile(dir + relative)) : "special");
        }
    }
    return tree;
}

// The number of descriptors this process holds open.
size_t OpenDescriptors() {
    return test::ListNames("/proc/self/fd/").size();
}

// A socket file at `path`, left behind by a server that is gone.
void MakeSocket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// In a child process: runs `rules` on every system call, with its number loaded, and ends the
// process where that cannot be done. The rules end in a return.
void FilterSystemCalls(std::vector<struct sock_filter> rules) {
#if defined(__x86_64__)
    constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    ::_exit(98);
#endif
    std::vector<struct sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
    };
    filter.insert(filter.end(), rules.begin(), rules.end());
    struct sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        ::_exit(98);
    }
}

// In a child process: makes the system refuse unnamed temporary files (O_TMPFILE) as a file
// system without them does, so that the named temporary file takes their place.
void RefuseUnnamedTemporaries() {
    // Flag bits lie in the low word of the argument on these little-endian machines.
    FilterSystemCalls({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    });
}

// In a child process: the kernel's copy between files (copy_file_range) fails with `code`, as
// on a kernel or a file system that does not offer it.
std::function<void()> RefuseKernelCopy(int code) {
    return [code] {
        FilterSystemCalls({
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_copy_file_range, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(code)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        });
    };
}

// The two kinds of temporary file a copy is written into before it takes the target's name.
struct TemporaryKind {
    const char* what;
    std::function<void()> prepare;
};
const TemporaryKind kTemporaryKinds[] = {
    {"unnamed temporary", [] {}},
    {"named temporary (file system without unnamed ones)", RefuseUnnamedTemporaries},
};

// A sparse file of `size` bytes whose only data are the `pieces` (content at an offset).
void MakeSparse(const std::string& path, off_t size,
                const std::vector<std::pair<off_t, std::string>>& pieces) {
    WriteFile(path, "");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    for (const auto& [offset, content] : pieces) {
        ASSERT_EQ(::pwrite(fd, content.data(), content.size(), offset),
                  static_cast<ssize_t>(content.size()));
    }
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// Whether the file system of `dir` reports the holes of a sparse file (SEEK_HOLE).
bool ReportsHoles(const std::string& dir) {
    const std::string probe = dir + "hole-probe";
    MakeSparse(probe, 1 << 20, {{0, std::string(4096, 'x')}});
    const int fd = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t hole = fd < 0 ? -1 : ::lseek(fd, 0, SEEK_HOLE);
    struct stat st;
    const bool sparse = ::fstat(fd, &st) == 0 && st.st_blocks * 512 < (1 << 20);
    if (fd >= 0) ::close(fd);
    ::unlink(probe.c_str());
    return sparse && hole > 0 && hole < (1 << 20);
}

// The room a file takes on its file system, in bytes.
off_t Allocated(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<off_t>(st.st_blocks) * 512 : -1;
}

off_t SizeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Sparse files: the ranges of data they hold, with holes before, between and after them.
struct SparseLayout {
    const char* what;
    off_t size;
    std::vector<std::pair<off_t, std::string>> pieces;
};
const SparseLayout kSparseLayouts[] = {
    {"data at both ends",
     4 << 20,
     {{0, test::PatternContent(4096)}, {(4 << 20) - 4096, test::PatternContent(4096, 'z')}}},
    {"holes at the start and the end", 4 << 20, {{2 << 20, test::PatternContent(8192)}}},
    {"pieces off the block borders",
     4 << 20,
     {{100, "head"}, {(1 << 20) + 17, test::PatternContent(5000)}, {(3 << 20) + 1, "tail"}}},
    {"nothing but a hole", 4 << 20, {}},
};

TEST(CopyFileReplacing, CopiesContentModeAndTimeAndReplacesTheTargetWhole) {
    for (const TemporaryKind& kind : kTemporaryKinds) {
        TempDir dir;
        WriteFile(dir / "src", "new content");
        test::Chmod(dir / "src", 0640);
        test::SetMtime(dir / "src", 1500000000);
        WriteFile(dir / "dst", "old, longer content that must not survive in part");
        ASSERT_EQ(InChild(kind.prepare, [&] { return Copy(dir / "src", dir.Path(), "dst"); }), 0)
            << kind.what;
        EXPECT_EQ(ReadFile(dir / "dst"), "new content") << kind.what;
        struct stat st;
        ASSERT_EQ(::stat((dir / "dst").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << kind.what;
        EXPECT_EQ(st.st_mtim.tv_sec, 1500000000) << kind.what;
        EXPECT_EQ(Snapshot(dir.Path()).size(), 2u) << kind.what;
    }
}

TEST(CopyFileReplacing, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    TempDir dir;
    WriteFile(dir / "src", "copied");
    WriteFile(dir / "elsewhere", "must stay");
    test::MakeSymlink(dir / "elsewhere", dir / "dst");
    ASSERT_EQ(Copy(dir / "src", dir.Path(), "dst"), 0);
    struct stat st;
    ASSERT_EQ(::lstat((dir / "dst").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(dir / "dst"), "copied");
    EXPECT_EQ(ReadFile(dir / "elsewhere"), "must stay");
}

// A file size limit makes the write fail in the middle, as a full file system would: the old
// target stays, and the failed copy neither leaves a temporary file nor keeps its descriptor.
TEST(CopyFileReplacing, AFailureHalfWayLeavesTheOldTargetNoTemporaryFileAndNoDescriptor) {
    for (const TemporaryKind& kind : kTemporaryKinds) {
        TempDir dir;
        WriteFile(dir / "src", test::PatternContent(3 << 20));
        WriteFile(dir / "small", "small");
        WriteFile(dir / "dst", "the old target");
        const auto before = Snapshot(dir.Path());
        int result = InChild(
            [&] {
                kind.prepare();
                FailAfterOneMegabyte();
            },
            [&] {
                const size_t open = OpenDescriptors();
                for (int i = 0; i < 40; ++i) {
                    if (Copy(dir / "src", dir.Path(), "dst") != EFBIG) return 1;
                }
                if (OpenDescriptors() != open) return 2;
                return Copy(dir / "small", dir.Path(), "dst") == 0 ? 0 : 3;
            });
        EXPECT_EQ(result, 0) << kind.what;
        auto after = before;
        after["dst"] = "0644 small";
        EXPECT_EQ(Snapshot(dir.Path()), after) << kind.what;
    }
}

// A full file system: the failure is reported, earlier files stay, and the room the failed copy
// took is free again for the next one.
TEST(CopyFileReplacing, AFullFileSystemIsReportedAndItsRoomGivenBack) {
    TempDir dir;
    const std::string small = dir / "small/";
    test::MakeDirs(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "); the file size limit test covers the failure half-way";
    }
    WriteFile(dir / "a", "earlier file");
    WriteFile(dir / "big", test::PatternContent(2 << 20));
    WriteFile(dir / "fits", test::PatternContent(600 << 10));
    for (const TemporaryKind& kind : kTemporaryKinds) {
        int result = InChild(kind.prepare, [&] {
            if (Copy(dir / "a", small, "a") != 0) return 1;
            if (Copy(dir / "big", small, "big") != ENOSPC) return 2;
            return Copy(dir / "fits", small, "fits") == 0 ? 0 : 3;
        });
        EXPECT_EQ(result, 0) << kind.what;
        EXPECT_EQ(Snapshot(small), (std::map<std::string, std::string>{
                                       {"a", "0644 earlier file"},
                                       {"fits", "0644 " + Shown(test::PatternContent(600 << 10))},
                                   }))
            << kind.what;
        ::unlink((small + "fits").c_str());
    }
    ::umount(small.c_str());
}

// A process killed in the middle of a copy leaves nothing behind in the target directory.
TEST(CopyFileReplacing, ACopyKilledHalfWayLeavesNothingBehind) {
    TempDir src, dst;
    WriteFile(src / "big", test::PatternContent(3 << 20));
    WriteFile(dst / "big", "the old target");
    for (const char* name : {"big", "new"}) {
        ChildEnd end =
            RunChild(KillAfterOneMegabyte, [&] { return Copy(src / "big", dst.Path(), name); });
        EXPECT_EQ(end.signal, SIGKILL) << name;
        EXPECT_EQ(Snapshot(dst.Path()),
                  (std::map<std::string, std::string>{{"big", "0644 the old target"}}))
            << name;
    }
    // The same for a move across file systems, which copies too.
    OtherFileSystemDir other(dst);
    if (other.Path().empty()) GTEST_SKIP() << other.Reason();
    WriteFile(other.Path() + "big", test::PatternContent(3 << 20));
    ChildEnd end = RunChild(KillAfterOneMegabyte,
                            [&] { return Move(other.Path() + "big", dst.Path(), "new"); });
    EXPECT_EQ(end.signal, SIGKILL);
    EXPECT_EQ(Snapshot(dst.Path()),
              (std::map<std::string, std::string>{{"big", "0644 the old target"}}));
    EXPECT_EQ(ReadFile(other.Path() + "big"), test::PatternContent(3 << 20));
}

// A sparse file is copied as it is: its data, and its holes as holes (a file of gigabytes that
// holds a few kilobytes takes a few kilobytes again), whichever way the data go: the kernel's
// copy, or a buffer where the kernel refuses to copy between the two files.
TEST(CopyFileReplacing, KeepsTheHolesOfASparseFile) {
    TempDir dir;
    if (!ReportsHoles(dir.Path())) {
        GTEST_SKIP() << "the file system of the temporary folder does not report holes";
    }
    struct Way {
        const char* what;
        std::function<void()> prepare;
    };
    const Way ways[] = {
        {"the kernel's copy", [] {}},
        {"no kernel copy across file systems (EXDEV)", RefuseKernelCopy(EXDEV)},
        {"no kernel copy at all (ENOSYS)", RefuseKernelCopy(ENOSYS)},
        {"no kernel copy on this file system (EOPNOTSUPP)", RefuseKernelCopy(EOPNOTSUPP)},
        {"no kernel copy for these files (EINVAL)", RefuseKernelCopy(EINVAL)},
    };
    for (const SparseLayout& layout : kSparseLayouts) {
        MakeSparse(dir / "src", layout.size, layout.pieces);
        const std::string content = ReadFile(dir / "src");
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(layout.what) + ", " + way.what);
            WriteFile(dir / "dst", "the old target");
            ASSERT_EQ(InChild(way.prepare, [&] { return Copy(dir / "src", dir.Path(), "dst"); }),
                      0);
            EXPECT_EQ(SizeOf(dir / "dst"), layout.size);
            EXPECT_TRUE(ReadFile(dir / "dst") == content);
            EXPECT_LE(Allocated(dir / "dst"), Allocated(dir / "src") + 4096);
        }
    }
    // Any other failure of the kernel's copy is the copy's failure.
    WriteFile(dir / "src", "data");
    WriteFile(dir / "dst", "the old target");
    EXPECT_EQ(InChild(RefuseKernelCopy(EIO), [&] { return Copy(dir / "src", dir.Path(), "dst"); }),
              EIO);
    EXPECT_TRUE(ReadFile(dir / "dst") == "the old target");
    EXPECT_FALSE(HasTemporaryFiles(dir.Path()));

    // A move across file systems copies, and keeps the holes as well.
    OtherFileSystemDir other(dir);
    if (other.Path().empty()) GTEST_SKIP() << other.Reason();
    for (const SparseLayout& layout : kSparseLayouts) {
        SCOPED_TRACE(std::string(layout.what) + ", moved across file systems");
        MakeSparse(other.Path() + "src", layout.size, layout.pieces);
        const std::string content = ReadFile(other.Path() + "src");
        const off_t allocated = Allocated(other.Path() + "src");
        ::unlink((dir / "moved").c_str());
        ASSERT_EQ(Move(other.Path() + "src", dir.Path(), "moved"), 0);
        EXPECT_FALSE(Exists(other.Path() + "src"));
        EXPECT_EQ(SizeOf(dir / "moved"), layout.size);
        EXPECT_TRUE(ReadFile(dir / "moved") == content);
        EXPECT_LE(Allocated(dir / "moved"), allocated + 4096);
    }
}

// A full file system during the copy of a sparse file: one whose data fit is copied whole,
// however large it says it is; one whose data do not fit fails, leaving the old target (and a
// move its source) as it was and nothing else.
TEST(CopyFileReplacing, ASparseFileOnAFullFileSystem) {
    TempDir dir;
    if (!ReportsHoles(dir.Path())) {
        GTEST_SKIP() << "the file system of the temporary folder does not report holes";
    }
    const std::string small = dir / "small/";
    test::MakeDirs(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
    }
    std::vector<std::pair<off_t, std::string>> pieces;
    for (off_t i = 0; i < 8; ++i)
        pieces.emplace_back(i * (1 << 20), test::PatternContent(256 << 10));
    MakeSparse(dir / "big/file", 8 << 20, pieces);  // 2 MB of data
    MakeSparse(dir / "fits", off_t{4} << 30,
               {{0, "start"}, {off_t{2} << 30, test::PatternContent(8192)}});
    WriteFile(small + "dst", "the old target");
    const auto sourceBefore = Snapshot(dir / "big/");
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "copied");
        EXPECT_EQ(
            move ? Move(dir / "big/file", small, "new") : Copy(dir / "big/file", small, "dst"),
            ENOSPC);
        EXPECT_EQ(Snapshot(small),
                  (std::map<std::string, std::string>{{"dst", "0644 the old target"}}));
        EXPECT_EQ(Snapshot(dir / "big/"), sourceBefore);
    }
    ASSERT_EQ(Copy(dir / "fits", small, "dst"), 0);
    EXPECT_EQ(SizeOf(small + "dst"), off_t{4} << 30);
    EXPECT_LE(Allocated(small + "dst"), 64 << 10);
    const int fd = ::open((small + "dst").c_str(), O_RDONLY | O_CLOEXEC);
    char start[6] = {};
    std::string middle(8192, '\0');
    EXPECT_EQ(::pread(fd, start, 5, 0), 5);
    EXPECT_EQ(::pread(fd, middle.data(), middle.size(), off_t{2} << 30), 8192);
    ::close(fd);
    EXPECT_STREQ(start, "start");
    EXPECT_TRUE(middle == test::PatternContent(8192));
    ::umount(small.c_str());
}

// A moved link reads in its new place what it read in the old. A relative link whose way from
// there leads to another file, or to none, moves as a copy of its file, and the link goes; a link
// that leads to the same file from there (an absolute one always does) stays a link.
TEST(MoveFileNoReplace, ALinkMovesAsALinkOnlyWhereItLeadsToTheSameFile) {
    struct Case {
        const char* what;
        const char* link;    // beneath the source directory "one/"
        const char* target;  // what it points to; "/" starts a path in the common parent
        const char* name;    // beneath the target directory "two/"
        bool staysLink;
    };
    const Case cases[] = {
        {"relative, to another depth", "sub/rel.txt", "../data.txt", "deeper/sub/rel.txt", false},
        {"relative, to another file of that name", "rel.txt", "data.txt", "rel.txt", false},
        {"relative, to the same file from there", "sub/up.txt", "../../one/data.txt", "sub/up.txt",
         true},
        {"absolute", "abs.txt", "/one/data.txt", "deep/abs.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir base;
        const std::string one = base / "one/", two = base / "two/";
        WriteFile(one + "data.txt", "data");
        test::Chmod(one + "data.txt", 0640);
        test::SetMtime(one + "data.txt", 1400000000);
        WriteFile(two + "data.txt", "another file");
        const std::string target = c.target[0] == '/' ? base / (c.target + 1) : c.target;
        const std::string link = one + c.link;
        test::MakeDirs(link.substr(0, link.rfind('/')));
        test::MakeSymlink(target, link);
        const std::string moved = two + c.name;
        test::MakeDirs(moved.substr(0, moved.rfind('/')));

        ASSERT_EQ(Move(link, two, c.name), 0);
        EXPECT_FALSE(Exists(link));
        EXPECT_EQ(ReadFile(one + "data.txt"), "data");
        struct stat st;
        ASSERT_EQ(::lstat(moved.c_str(), &st), 0);
        if (c.staysLink) {
            char text[PATH_MAX];
            const ssize_t n = ::readlink(moved.c_str(), text, sizeof text);
            EXPECT_EQ(std::string(text, n > 0 ? static_cast<size_t>(n) : 0), target);
        } else {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0640u);
            EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);
        }
        EXPECT_EQ(ReadFile(moved), "data");
    }

    // The link goes only once its copy is complete and in place.
    TempDir base;
    WriteFile(base / "one/big", test::PatternContent(3 << 20));
    test::MakeDirs(base / "one/sub");
    test::MakeSymlink("../big", base / "one/sub/link");
    test::MakeDirs(base / "two/a/b");
    ChildEnd end = RunChild(KillAfterOneMegabyte,
                            [&] { return Move(base / "one/sub/link", base / "two/", "a/b/link"); });
    EXPECT_EQ(end.signal, SIGKILL);
    EXPECT_TRUE(Snapshot(base / "two/a/b/").empty());
    EXPECT_EQ(ReadFile(base / "one/sub/link"), test::PatternContent(3 << 20));
}

TEST(MoveFileNoReplace, NeverReplacesAnExistingTarget) {
    TempDir dir;
    WriteFile(dir / "src", "source");
    WriteFile(dir / "dst", "target");
    EXPECT_EQ(Move(dir / "src", dir.Path(), "dst"), EEXIST);
    EXPECT_EQ(ReadFile(dir / "src"), "source");
    EXPECT_EQ(ReadFile(dir / "dst"), "target");
}

// Moving renames: it needs the right to change both directories, not to read the file.
TEST(MoveFileNoReplace, MovesAFileItsUserMayNotRead) {
    TempDir dir;
    test::Chmod(dir.Path(), 0777);
    WriteFile(dir / "src", "secret");
    test::Chmod(dir / "src", 0600);
    EXPECT_EQ(InChild(BecomeNobody, [&] { return Move(dir / "src", dir.Path(), "dst"); }), 0);
    EXPECT_FALSE(Exists(dir / "src"));
    EXPECT_EQ(ReadFile(dir / "dst"), "secret");
}

TEST(MoveFileNoReplace, AcrossFileSystemsCopiesFirstAndOnlyThenDeletesTheSource) {
    TempDir target;
    OtherFileSystemDir other(target);
    if (other.Path().empty()) GTEST_SKIP() << other.Reason();
    const std::string source = other.Path() + "file";
    WriteFile(source, test::PatternContent(700000));
    test::SetMtime(source, 1400000000);

    EXPECT_EQ(Move(source, target.Path(), "file"), 0);
    EXPECT_FALSE(Exists(source));
    EXPECT_EQ(ReadFile(target / "file"), test::PatternContent(700000));
    struct stat st;
    ASSERT_EQ(::stat((target / "file").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);

    // A copy that fails keeps the source and leaves nothing at the target.
    WriteFile(source, test::PatternContent(3 << 20));
    int code = InChild(FailAfterOneMegabyte, [&] { return Move(source, target.Path(), "second"); });
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(ReadFile(source), test::PatternContent(3 << 20));
    EXPECT_FALSE(Exists(target / "second"));
    EXPECT_FALSE(HasTemporaryFiles(target.Path()));
}

// A move is all or nothing: when the source cannot be deleted after its copy (its directory is
// not the user's to change), the copy goes again and the move fails.
TEST(MoveFileNoReplace, AcrossFileSystemsASourceThatCannotBeDeletedLeavesNoCopy) {
    TempDir target;
    OtherFileSystemDir other(target);
    if (other.Path().empty()) GTEST_SKIP() << other.Reason();
    test::Chmod(target.Path(), 0777);
    const std::string source = other.Path() + "file";
    WriteFile(source, "stays where it is");
    for (const TemporaryKind& kind : kTemporaryKinds) {
        int code = InChild(
            [&] {
                kind.prepare();
                BecomeNobody();
            },
            [&] { return Move(source, target.Path(), "file"); });
        EXPECT_EQ(code, EACCES) << kind.what;
        EXPECT_EQ(ReadFile(source), "stays where it is") << kind.what;
        EXPECT_TRUE(Snapshot(target.Path()).empty()) << kind.what;
    }
}

TEST(RunTransfer, CopiesIntoNewDirectoriesWithEveryStepLogged) {
    TempDir src, dst;
    WriteFile(src / "sub/deep/a.txt", "a");
    WriteFile(src / "b.txt", "b");
    CompareEntry a = Entry("sub/deep/a.txt", kInDir1 | kFlagOnlyDir1);
    CompareEntry b = Entry("b.txt", kInDir1 | kFlagOnlyDir1);
    RecordingTransferHost host;
    TransferResult result = RunTransfer({&a, &b}, src.Path(), dst.Path(), false, host);
    EXPECT_EQ(result.copiedNames, (std::vector<std::string>{"sub/deep/a.txt", "b.txt"}));
    EXPECT_TRUE(result.failedNames.empty());
    EXPECT_EQ(ReadFile(dst / "sub/deep/a.txt"), "a");
    EXPECT_EQ(host.log,
              (std::vector<std::string>{
                  "Bilde neues Verzeichnis: " + dst.Path() + "sub/",
                  "Bilde neues Verzeichnis: " + dst.Path() + "sub/deep/",
                  "Kopiere Datei von: " + src.Path() + "sub/deep/a.txt nach " + dst.Path() +
                      "sub/deep/a.txt",
                  "Kopiere Datei von: " + src.Path() + "b.txt nach " + dst.Path() + "b.txt",
              }));
    EXPECT_EQ(host.progress, 2);
    EXPECT_TRUE(host.messages.empty());
}

TEST(RunTransfer, FailuresAreLoggedShownCountedAndTheRunGoesOn) {
    TempDir src, dst;
    WriteFile(src / "ok.txt", "fine");
    WriteFile(src / "moved.txt", "source");
    WriteFile(dst / "moved.txt", "target");
    WriteFile(src / "blocked/x.txt", "x");
    WriteFile(dst / "blocked", "a file where the directory should be");
    CompareEntry only2 = Entry("only2.txt", kInDir2 | kFlagOnlyDir2);
    CompareEntry exists = Entry("moved.txt", kInDir1 | kInDir2 | kFlagUnequal);
    CompareEntry blocked = Entry("blocked/x.txt", kInDir1 | kFlagOnlyDir1);
    CompareEntry ok = Entry("ok.txt", kInDir1 | kFlagOnlyDir1);
    RecordingTransferHost host;
    TransferResult result =
        RunTransfer({&only2, &exists, &blocked, &ok}, src.Path(), dst.Path(), true, host);

    EXPECT_EQ(result.copiedNames, std::vector<std::string>{"ok.txt"});
    EXPECT_EQ(result.failedNames,
              (std::vector<std::string>{"only2.txt", "moved.txt", "blocked/x.txt"}));
    const std::string missing = Failed(src / "only2.txt", ENOENT, true);
    const std::string existsText = Failed(src / "moved.txt", EEXIST, true);
    const std::string mkdirText =
        "Verzeichnis: " + dst.Path() + "blocked/ kann nicht angelegt werden.";
    ASSERT_EQ(host.messages.size(), 4u);
    EXPECT_EQ(host.messages[0], missing);
    EXPECT_EQ(host.messages[1], existsText);
    EXPECT_EQ(host.messages[2], mkdirText);
    EXPECT_EQ(host.messages[3].rfind(
                  "Datei: " + src.Path() + "blocked/x.txt kann nicht verschoben werden.", 0),
              0u);
    // Both files of the refused move stay as they were; the moved one left the source.
    EXPECT_EQ(ReadFile(src / "moved.txt"), "source");
    EXPECT_EQ(ReadFile(dst / "moved.txt"), "target");
    EXPECT_EQ(ReadFile(src / "blocked/x.txt"), "x");
    EXPECT_FALSE(Exists(src / "ok.txt"));
    EXPECT_EQ(ReadFile(dst / "ok.txt"), "fine");
}

TEST(RunTransfer, AReadOnlyTargetFailsWithTheSystemCodeForAnUnprivilegedUser) {
    TempDir src, dst;
    WriteFile(src / "a.txt", "a");
    test::MakeDirs(dst / "locked");
    test::Chmod(dst / "locked", 0555);
    CompareEntry a = Entry("locked/a.txt", kInDir1 | kFlagOnlyDir1);
    WriteFile(src / "locked/a.txt", "a");
    int failed = InChild(BecomeNobody, [&] {
        RecordingTransferHost host;
        TransferResult result = RunTransfer({&a}, src.Path(), dst.Path(), false, host);
        bool reported =
            host.messages.size() == 1 &&
            host.messages[0].find("Fehlercode = " + std::to_string(EACCES)) != std::string::npos;
        return reported && result.failedNames.size() == 1 ? 0 : 1;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(Exists(dst / "locked/a.txt"));
    EXPECT_EQ(ReadFile(src / "locked/a.txt"), "a");
}

// A directory of the target that is a symbolic link (the scan does not enter it) is never
// followed: the file fails with the code for a link, and whatever the link points to stays.
TEST(RunTransfer, NeverFollowsALinkedDirectoryOfTheTarget) {
    struct Case {
        const char* what;
        const char* row;
        // Builds the target `dst` and the directory `elsewhere` that its links point to.
        std::function<void(const std::string& dst, const std::string& elsewhere)> make;
    };
    const Case cases[] = {
        {"a relative link at the top of the target", "sub/b",
         [](const std::string& dst, const std::string& elsewhere) {
             WriteFile(elsewhere + "b", "must stay");
             const std::string name = elsewhere.substr(0, elsewhere.size() - 1);
             test::MakeSymlink("../" + name.substr(name.rfind('/') + 1), dst + "sub");
         }},
        {"a link further down", "real/sub/b",
         [](const std::string& dst, const std::string& elsewhere) {
             WriteFile(elsewhere + "b", "must stay");
             test::MakeDirs(dst + "real/");
             test::MakeSymlink(elsewhere, dst + "real/sub");
         }},
        {"a real directory beneath a link", "a/b/c",
         [](const std::string& dst, const std::string& elsewhere) {
             WriteFile(elsewhere + "b/c", "must stay");
             test::MakeSymlink(elsewhere, dst + "a");
         }},
        {"a link beneath a link", "a/b/c",
         [](const std::string& dst, const std::string& elsewhere) {
             WriteFile(elsewhere + "inner/c", "must stay");
             test::MakeSymlink(elsewhere + "inner", elsewhere + "b");
             test::MakeSymlink(elsewhere, dst + "a");
         }},
        {"a missing directory beneath a link", "sub/new/x",
         [](const std::string& dst, const std::string& elsewhere) {
             test::MakeSymlink(elsewhere, dst + "sub");
         }},
    };
    for (const Case& c : cases) {
        for (bool move : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (move ? ", moved" : ", copied"));
            TempDir src, dst, elsewhere;
            WriteFile(src / c.row, "from the source");
            c.make(dst.Path(), elsewhere.Path());
            const auto targetBefore = Snapshot(dst.Path());
            const auto elsewhereBefore = Snapshot(elsewhere.Path());
            CompareEntry entry = Entry(c.row, kInDir1 | kFlagOnlyDir1);
            RecordingTransferHost host;
            TransferResult result = RunTransfer({&entry}, src.Path(), dst.Path(), move, host);
            EXPECT_EQ(result.failedNames, std::vector<std::string>{c.row});
            EXPECT_EQ(host.messages, std::vector<std::string>{Failed(src / c.row, ELOOP, move)});
            EXPECT_EQ(Snapshot(dst.Path()), targetBefore);
            EXPECT_EQ(Snapshot(elsewhere.Path()), elsewhereBefore);
            EXPECT_EQ(ReadFile(src / c.row), "from the source");
        }
    }
}

// A directory at the target's place, or a link to one, is never replaced by the file: the copy
// fails as on a directory, the move as on any existing target, and neither the link nor what it
// leads to changes.
TEST(RunTransfer, ADirectoryOrALinkToOneAtTheTargetStays) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dst, const std::string& elsewhere)> make;
    };
    const Case cases[] = {
        {"a directory",
         [](const std::string& dst, const std::string&) { WriteFile(dst + "a.txt/in", "in"); }},
        {"a link to a directory beside it",
         [](const std::string& dst, const std::string&) {
             WriteFile(dst + "real/in", "in");
             test::MakeSymlink("real", dst + "a.txt");
         }},
        {"a link to a directory outside the target",
         [](const std::string& dst, const std::string& elsewhere) {
             WriteFile(elsewhere + "in", "in");
             test::MakeSymlink(elsewhere, dst + "a.txt");
         }},
    };
    for (const Case& c : cases) {
        for (bool move : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (move ? ", moved" : ", copied"));
            TempDir src, dst, elsewhere;
            WriteFile(src / "a.txt", "from the source");
            c.make(dst.Path(), elsewhere.Path());
            const auto targetBefore = Snapshot(dst.Path());
            const auto elsewhereBefore = Snapshot(elsewhere.Path());
            CompareEntry entry = Entry("a.txt", kInDir1 | kFlagOnlyDir1);
            RecordingTransferHost host;
            TransferResult result = RunTransfer({&entry}, src.Path(), dst.Path(), move, host);
            EXPECT_EQ(result.failedNames, std::vector<std::string>{"a.txt"});
            EXPECT_EQ(host.messages, std::vector<std::string>{
                                         Failed(src / "a.txt", move ? EEXIST : EISDIR, move)});
            EXPECT_EQ(Snapshot(dst.Path()), targetBefore);
            EXPECT_EQ(Snapshot(elsewhere.Path()), elsewhereBefore);
            EXPECT_EQ(ReadFile(src / "a.txt"), "from the source");
        }
    }
}

// Directory 2 itself is the user's choice and may be reached through a link.
TEST(RunTransfer, TheTargetDirectoryItselfMayBeALink) {
    TempDir src, real, links;
    WriteFile(src / "sub/x", "x");
    test::MakeSymlink(real.Path(), links / "target");
    CompareEntry x = Entry("sub/x", kInDir1 | kFlagOnlyDir1);
    RecordingTransferHost host;
    TransferResult result = RunTransfer({&x}, src.Path(), links / "target/", false, host);
    EXPECT_EQ(result.copiedNames, std::vector<std::string>{"sub/x"});
    EXPECT_EQ(ReadFile(real / "sub/x"), "x");
    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(host.log[0], "Bilde neues Verzeichnis: " + links / "target/sub/");
}

// A target file that its owner may not write is not replaced, whoever copies: the rule is on the
// file's mode, as the platform's read-only attribute is.
TEST(RunTransfer, AReadOnlyTargetFileIsNeverReplaced) {
    for (bool asNobody : {false, true}) {
        SCOPED_TRACE(asNobody ? "as a user without rights" : "as the administrator");
        TempDir src, dst;
        test::Chmod(dst.Path(), 0777);
        WriteFile(src / "a.txt", "new");
        WriteFile(dst / "a.txt", "old");
        test::Chmod(dst / "a.txt", 0444);
        CompareEntry a = Entry("a.txt", kInDir1 | kInDir2 | kFlagUnequal);
        int result = InChild(
            asNobody ? BecomeNobody : [] {},
            [&] {
                RecordingTransferHost host;
                RunTransfer({&a}, src.Path(), dst.Path(), false, host);
                return host.messages == std::vector<std::string>{Failed(src / "a.txt", EACCES)} ? 0
                                                                                                : 1;
            });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Snapshot(dst.Path()),
                  (std::map<std::string, std::string>{{"a.txt", "0444 old"}}));
    }
}

// A source that is no regular file fails at once, copied or moved (a fifo used to block the
// copy for good).
TEST(RunTransfer, ASourceThatIsNoRegularFileFailsAtOnce) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        int code;
    };
    const Case cases[] = {
        {"a fifo", test::MakeFifo, EINVAL},
        {"a socket", MakeSocket, EINVAL},
        {"a device", [](const std::string& path) { test::MakeSymlink("/dev/zero", path); }, EINVAL},
    };
    for (const Case& c : cases) {
        for (bool move : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (move ? ", moved" : ", copied"));
            TempDir src, dst;
            c.make(src / "special");
            CompareEntry entry = Entry("special", kInDir1 | kFlagOnlyDir1);
            int result = InChild([] {},
                                 [&] {
                                     RecordingTransferHost host;
                                     RunTransfer({&entry}, src.Path(), dst.Path(), move, host);
                                     return host.messages == std::vector<std::string>{Failed(
                                                                 src / "special", c.code, move)}
                                                ? 0
                                                : 1;
                                 });
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(Snapshot(dst.Path()).empty());
            EXPECT_TRUE(Exists(src / "special"));
        }
    }
}

TEST(TargetRelativeName, TakesTheTargetsSpellingOfEachDirectory) {
    TempDir src, dst;
    test::MakeDirs(src / "Sub/inner");
    test::MakeDirs(src / "Other");
    test::MakeDirs(dst / "SUB/Inner");
    CompareEntry onlyInSource = Entry("Sub/inner/new.txt", kInDir1 | kFlagOnlyDir1);
    EXPECT_EQ(TargetRelativeName(src.Path(), dst.Path(), onlyInSource), "SUB/Inner/new.txt");
    CompareEntry missingDirs = Entry("Other/x.txt", kInDir1 | kFlagOnlyDir1);
    EXPECT_EQ(TargetRelativeName(src.Path(), dst.Path(), missingDirs), "Other/x.txt");
    CompareEntry paired = Entry("Sub/a.txt", kInDir1 | kInDir2 | kFlagUnequal);
    test::KeptNames().SetName2(paired, "SUB/A.TXT");
    EXPECT_EQ(TargetRelativeName(src.Path(), dst.Path(), paired), "SUB/A.TXT");
}

}  // namespace
}  // namespace dolvanik
