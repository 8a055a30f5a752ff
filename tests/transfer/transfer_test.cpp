// Copying and moving the marked files: every failure is reported and nothing is ever lost.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/file_transfer.h"
#include "tests/support/fixture_tree.h"
#include "transfer/transfer_run.h"

namespace dolvanik {
namespace {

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

// Names in a directory that the transfer must never leave behind.
bool HasTemporaryFiles(const std::string& dir) {
    for (const std::string& name : test::ListNames(dir)) {
        if (name.rfind(".dolvanik-", 0) == 0) return true;
    }
    return false;
}

// Runs `operation` in a child process and returns what it returned; `prepare` runs in the child
// first (to drop privileges or set limits).
int InChild(const std::function<void()>& prepare, const std::function<int()>& operation) {
    pid_t pid = ::fork();
    if (pid == 0) {
        prepare();
        ::_exit(operation() & 0xFF);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BecomeNobody() {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
}

CompareEntry Entry(const std::string& name, uint32_t state) {
    CompareEntry e;
    e.name = name;
    e.state = state;
    return e;
}

TEST(CopyFileReplacing, CopiesContentModeAndTimeAndReplacesTheTargetWhole) {
    TempDir dir;
    WriteFile(dir / "src", "new content");
    test::Chmod(dir / "src", 0640);
    test::SetMtime(dir / "src", 1500000000);
    WriteFile(dir / "dst", "old, longer content that must not survive in part");
    ASSERT_EQ(platform::CopyFileReplacing(dir / "src", dir / "dst"), 0);
    EXPECT_EQ(ReadFile(dir / "dst"), "new content");
    struct stat st;
    ASSERT_EQ(::stat((dir / "dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    EXPECT_FALSE(HasTemporaryFiles(dir.Path()));
}

TEST(CopyFileReplacing, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    TempDir dir;
    WriteFile(dir / "src", "copied");
    WriteFile(dir / "elsewhere", "must stay");
    test::MakeSymlink(dir / "elsewhere", dir / "dst");
    ASSERT_EQ(platform::CopyFileReplacing(dir / "src", dir / "dst"), 0);
    struct stat st;
    ASSERT_EQ(::lstat((dir / "dst").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(dir / "dst"), "copied");
    EXPECT_EQ(ReadFile(dir / "elsewhere"), "must stay");
}

TEST(CopyFileReplacing, AFailureHalfWayLeavesTheOldTargetAndNoTemporaryFile) {
    TempDir dir;
    WriteFile(dir / "src", test::PatternContent(3 << 20));
    WriteFile(dir / "dst", "the old target");
    // A file size limit makes the write fail in the middle, as a full file system would.
    int code = InChild(
        [] {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {1 << 20, 1 << 20};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        [&] { return platform::CopyFileReplacing(dir / "src", dir / "dst"); });
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(ReadFile(dir / "dst"), "the old target");
    EXPECT_FALSE(HasTemporaryFiles(dir.Path()));
}

TEST(CopyFileReplacing, AFullFileSystemIsReportedAndEarlierFilesStay) {
    TempDir dir;
    const std::string small = dir / "small";
    test::MakeDirs(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "); the file size limit test covers the failure half-way";
    }
    WriteFile(dir / "a", "earlier file");
    WriteFile(dir / "big", test::PatternContent(1 << 20));
    EXPECT_EQ(platform::CopyFileReplacing(dir / "a", small + "/a"), 0);
    EXPECT_EQ(platform::CopyFileReplacing(dir / "big", small + "/big"), ENOSPC);
    EXPECT_EQ(ReadFile(small + "/a"), "earlier file");
    EXPECT_FALSE(Exists(small + "/big"));
    EXPECT_FALSE(HasTemporaryFiles(small + "/"));
    ::umount(small.c_str());
}

TEST(MoveFileNoReplace, NeverReplacesAnExistingTarget) {
    TempDir dir;
    WriteFile(dir / "src", "source");
    WriteFile(dir / "dst", "target");
    EXPECT_EQ(platform::MoveFileNoReplace(dir / "src", dir / "dst"), EEXIST);
    EXPECT_EQ(ReadFile(dir / "src"), "source");
    EXPECT_EQ(ReadFile(dir / "dst"), "target");
}

TEST(MoveFileNoReplace, AcrossFileSystemsCopiesFirstAndOnlyThenDeletesTheSource) {
    struct stat shm, work;
    TempDir target;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(target.Path().c_str(), &work) != 0 ||
        shm.st_dev == work.st_dev) {
        GTEST_SKIP() << "/dev/shm is missing or on the same file system as the temporary folder";
    }
    char shmTemplate[] = "/dev/shm/dolvanik-move-XXXXXX";
    ASSERT_NE(::mkdtemp(shmTemplate), nullptr);
    const std::string source = std::string(shmTemplate) + "/file";
    WriteFile(source, test::PatternContent(700000));
    test::SetMtime(source, 1400000000);

    EXPECT_EQ(platform::MoveFileNoReplace(source, target / "file"), 0);
    EXPECT_FALSE(Exists(source));
    EXPECT_EQ(ReadFile(target / "file"), test::PatternContent(700000));
    struct stat st;
    ASSERT_EQ(::stat((target / "file").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);

    // A copy that fails keeps the source and leaves nothing at the target.
    WriteFile(source, test::PatternContent(3 << 20));
    int code = InChild(
        [] {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {1 << 20, 1 << 20};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        [&] { return platform::MoveFileNoReplace(source, target / "second"); });
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(ReadFile(source), test::PatternContent(3 << 20));
    EXPECT_FALSE(Exists(target / "second"));
    EXPECT_FALSE(HasTemporaryFiles(target.Path()));
    test::RemoveTree(shmTemplate);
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
    const std::string missing = "Datei: " + src.Path() + "only2.txt kann nicht kopiert werden.\n" +
                                "Fehlercode = " + std::to_string(ENOENT) + "\n";
    const std::string existsText =
        "Datei: " + src.Path() +
        "moved.txt kann nicht kopiert werden.\nFehlercode = " + std::to_string(EEXIST) + "\n";
    const std::string mkdirText =
        "Verzeichnis: " + dst.Path() + "blocked/ kann nicht angelegt werden.";
    ASSERT_EQ(host.messages.size(), 4u);
    EXPECT_EQ(host.messages[0], missing);
    EXPECT_EQ(host.messages[1], existsText);
    EXPECT_EQ(host.messages[2], mkdirText);
    EXPECT_EQ(host.messages[3].rfind("Datei: " + src.Path() + "blocked/x.txt kann nicht", 0), 0u);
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
    paired.name2 = "SUB/A.TXT";
    EXPECT_EQ(TargetRelativeName(src.Path(), dst.Path(), paired), "SUB/A.TXT");
}

}  // namespace
}  // namespace dolvanik
