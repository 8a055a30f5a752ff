// Copying and moving with a directory on another machine. The fast tests start the far end,
// `dolvanik-cli --serve` on this machine, by a script in place of ssh (the arguments meant for ssh
// are ignored), so that a test can also kill it in the middle of a file; the last ones go through
// a real sshd (tests/remote/test_sshd.h).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "cli/terminal_transfer.h"
#include "platform/sha256.h"
#include "platform/system_error.h"
#include "remote/remote_tree.h"
#include "remote/remote_tree_write.h"
#include "tests/remote/test_sshd.h"
#include "tests/support/compare_entries.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/full_file_system.h"
#include "tests/support/subprocess.h"
#include "transfer/fetched_copy.h"
#include "transfer/local_tree_write.h"
#include "transfer/transfer_run.h"

namespace dolvanik {
namespace {

using test::Entry;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class RecordingHost : public TransferHost {
  public:
    std::vector<std::string> log;
    std::vector<std::string> messages;
    std::vector<std::string> connecting;
    void WriteLog(const std::string& text) override { log.push_back(text); }
    void Connecting(const std::string& machine) override { connecting.push_back(machine); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowCurrentName(const std::string&) override {}
    void SetProgress(int) override {}
};

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// The directory `dir` as the far end of the tests serves it.
std::string OnFarEnd(const std::string& dir) {
    return "testhost:" + dir;
}

// A script that stands in for ssh: `body` after the shell's first line.
std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
    const std::string path = dir / name;
    WriteFile(path, "#!/bin/sh\n" + body);
    test::Chmod(path, 0755);
    return path;
}

// The far end started here, as ssh would start it there.
std::string FarEnd(const TempDir& dir) {
    return Script(dir, "far-end", std::string("exec '") + DOLVANIK_CLI_PATH + "' --serve\n");
}

// Passes the first `bytes` of its input on as they come, no more (head and dd would hold them
// back until a block is full), and writes into `report` how many were left when it ended: 0
// when all of them went.
std::string PassOn(long bytes, const std::string& report) {
    return "perl -e 'my $n = shift; while ($n > 0) { my $r = sysread(STDIN, my $b, "
           "$n < 65536 ? $n : 65536); last if !$r; syswrite(STDOUT, $b); $n -= $r; } "
           "open(my $f, \">\", shift); print $f $n;' " +
           std::to_string(bytes) + " '" + report + "'";
}

// The far end killed (SIGKILL) once `bytes` have gone into it (`into`), or come out of it: in the
// middle of a file that crosses, never at its end. The file "left" in `dir` then says 0.
// (A command started in the background reads nothing unless its input is given: the far end's
// is the script's own, as 4.)
std::string KilledFarEnd(const TempDir& dir, bool into, long bytes) {
    const std::string cut = PassOn(bytes, dir / "left");
    const std::string cli = std::string("'") + DOLVANIK_CLI_PATH + "'";
    return Script(
        dir, into ? "killed-into" : "killed-out-of",
        "fifo=\"" + dir.Path() + "fifo.$$\"\nmkfifo \"$fifo\"\nexec 4<&0\n" +
            (into
                 ? cli + " --serve <\"$fifo\" &\nfar=$!\nexec 3>\"$fifo\"\n" + cut + " >&3\n"
                 : cli + " --serve <&4 >\"$fifo\" &\nfar=$!\nexec 3<\"$fifo\"\n" + cut + " <&3\n") +
            "kill -9 $far\nwait $far\nrm -f \"$fifo\"\n");
}

remote::ConnectOptions Through(const std::string& script) {
    remote::ConnectOptions options;
    options.sshProgram = script;
    options.connectSeconds = 20;
    options.silenceSeconds = 20;
    return options;
}

// The names a directory holds, in order, and the same of its subdirectories ("sub/x").
std::vector<std::string> Everything(const std::string& dir, const std::string& prefix = "") {
    std::vector<std::string> all;
    for (const std::string& name : test::ListNames(dir + prefix)) {
        all.push_back(prefix + name);
        struct stat st;
        if (::lstat((dir + prefix + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            for (std::string& inner : Everything(dir, prefix + name + "/"))
                all.push_back(std::move(inner));
        }
    }
    std::sort(all.begin(), all.end());
    return all;
}

TEST(RemoteTransfer, CopiesAndMovesInEitherDirectionWithRightsAndTimes) {
    struct Case {
        bool sourceFar;
        bool targetFar;
        bool move;
    };
    const Case cases[] = {{true, false, false}, {false, true, false}, {true, true, false},
                          {true, false, true},  {false, true, true},  {true, true, true}};
    const std::string big = test::PatternContent(3 * 1024 * 1024 + 17);
    for (const Case& c : cases) {
        const std::string what = std::string(c.sourceFar ? "far" : "near") + " to " +
                                 (c.targetFar ? "far" : "near") + (c.move ? ", move" : ", copy");
        TempDir scripts, src, dst;
        WriteFile(src / "sub/deep/big.bin", big);
        test::Chmod(src / "sub/deep/big.bin", 0640);
        test::SetMtime(src / "sub/deep/big.bin", 1400000000, 123456789);
        WriteFile(src / "run.sh", "#!/bin/sh\n");
        test::Chmod(src / "run.sh", 0755);
        WriteFile(src / "both.txt", "new");
        WriteFile(dst / "both.txt", "old");
        // A block of zeros crosses as zeros and lands as a hole.
        WriteFile(src / "zeros", std::string(1 << 20, '\0') + "end");
        // An empty file, and a name of bytes that are no text.
        const std::string odd = "odd\n\xff";
        WriteFile(src / "empty", "");
        WriteFile(src / odd, "odd");

        const std::string sourceDir = c.sourceFar ? OnFarEnd(src.Path()) : src.Path();
        const std::string targetDir = c.targetFar ? OnFarEnd(dst.Path()) : dst.Path();
        CompareEntry bigEntry = Entry("sub/deep/big.bin", kInDir1 | kFlagOnlyDir1);
        CompareEntry runEntry = Entry("run.sh", kInDir1 | kFlagOnlyDir1);
        CompareEntry bothEntry = Entry("both.txt", kInDir1 | kInDir2 | kFlagUnequal);
        CompareEntry zerosEntry = Entry("zeros", kInDir1 | kFlagOnlyDir1);
        CompareEntry emptyEntry = Entry("empty", kInDir1 | kFlagOnlyDir1);
        CompareEntry oddEntry = Entry(odd, kInDir1 | kFlagOnlyDir1);
        RecordingHost host;
        const remote::ConnectOptions options = Through(FarEnd(scripts));
        const TransferResult result =
            RunTransfer({&bigEntry, &runEntry, &bothEntry, &zerosEntry, &emptyEntry, &oddEntry},
                        sourceDir, targetDir, c.move, host, &options);

        // A move never replaces: both.txt stays on both sides.
        const std::vector<std::string> expectedCopied =
            c.move ? std::vector<std::string>{"sub/deep/big.bin", "run.sh", "zeros", "empty", odd}
                   : std::vector<std::string>{
                         "sub/deep/big.bin", "run.sh", "both.txt", "zeros", "empty", odd};
        EXPECT_EQ(result.copiedNames, expectedCopied) << what;
        // Each connection is told while it is made.
        EXPECT_EQ(host.connecting.size(), (c.sourceFar ? 1u : 0u) + (c.targetFar ? 1u : 0u))
            << what;
        for (const std::string& machine : host.connecting) EXPECT_EQ(machine, "testhost") << what;
        EXPECT_EQ(ReadFile(dst / "sub/deep/big.bin"), big) << what;
        const struct stat copied = StatOf(dst / "sub/deep/big.bin");
        EXPECT_EQ(copied.st_mode & 07777, 0640u) << what;
        EXPECT_EQ(copied.st_mtim.tv_sec, 1400000000) << what;
        EXPECT_EQ(copied.st_mtim.tv_nsec, 123456789) << what;
        EXPECT_EQ(StatOf(dst / "run.sh").st_mode & 07777, 0755u) << what;
        EXPECT_EQ(ReadFile(dst / "zeros"), std::string(1 << 20, '\0') + "end") << what;
        EXPECT_LT(StatOf(dst / "zeros").st_blocks * 512, 1 << 20) << what;
        EXPECT_EQ(ReadFile(dst / "both.txt"), c.move ? "old" : "new") << what;
        EXPECT_EQ(ReadFile(dst / "empty"), "") << what;
        EXPECT_EQ(ReadFile(dst / odd), "odd") << what;
        EXPECT_EQ(Exists(src / odd), !c.move) << what;
        EXPECT_EQ(Exists(src / "sub/deep/big.bin"), !c.move) << what;
        EXPECT_EQ(Exists(src / "run.sh"), !c.move) << what;
        EXPECT_EQ(ReadFile(src / "both.txt"), "new") << what;
        // Nothing but the files themselves: no temporary is left anywhere.
        EXPECT_EQ(Everything(dst.Path()),
                  (std::vector<std::string>{"both.txt", "empty", odd, "run.sh", "sub", "sub/deep",
                                            "sub/deep/big.bin", "zeros"}))
            << what;
        // The log and the messages name the files as the user named the directories.
        ASSERT_GE(host.log.size(), 3u) << what;
        EXPECT_EQ(host.log[0], "Bilde neues Verzeichnis: " + targetDir + "sub/") << what;
        EXPECT_EQ(host.log[2], std::string(c.move ? "Verschiebe" : "Kopiere") +
                                   " Datei von: " + sourceDir + "sub/deep/big.bin nach " +
                                   targetDir + "sub/deep/big.bin")
            << what;
        if (c.move) {
            ASSERT_EQ(host.messages.size(), 1u) << what;
            EXPECT_EQ(host.messages[0], "Datei: " + sourceDir +
                                            "both.txt kann nicht verschoben werden.\n"
                                            "Fehlercode = " +
                                            std::to_string(EEXIST) + " (" +
                                            platform::SystemErrorText(EEXIST) + ")\n")
                << what;
        } else {
            EXPECT_TRUE(host.messages.empty()) << what;
        }
    }
}

// At a far target, a directory that is a link is not followed and a read-only file is kept, as
// at a near one; a link to a file is replaced, never written through.
TEST(RemoteTransfer, AFarTargetKeepsLinkedDirectoriesAndReadOnlyFiles) {
    for (const bool move : {false, true}) {
        TempDir scripts, src, dst, outside;
        WriteFile(src / "linked/x.txt", "x");
        WriteFile(src / "ro.txt", "new");
        WriteFile(src / "tofile", "new");
        WriteFile(dst / "ro.txt", "kept");
        test::Chmod(dst / "ro.txt", 0444);
        WriteFile(outside / "file", "outside");
        test::MakeSymlink(outside.Path(), dst / "linked");
        test::MakeSymlink(outside / "file", dst / "tofile");
        CompareEntry linked = Entry("linked/x.txt", kInDir1 | kFlagOnlyDir1);
        CompareEntry readOnly = Entry("ro.txt", kInDir1 | kInDir2 | kFlagUnequal);
        CompareEntry toFile = Entry("tofile", kInDir1 | kInDir2 | kFlagUnequal);
        RecordingHost host;
        const remote::ConnectOptions options = Through(FarEnd(scripts));
        const TransferResult result = RunTransfer({&linked, &readOnly, &toFile}, src.Path(),
                                                  OnFarEnd(dst.Path()), move, host, &options);

        const std::string what = move ? "move" : "copy";
        EXPECT_EQ(result.failedNames,
                  (move ? std::vector<std::string>{"linked/x.txt", "ro.txt", "tofile"}
                        : std::vector<std::string>{"linked/x.txt", "ro.txt"}))
            << what;
        ASSERT_GE(host.messages.size(), 2u) << what;
        EXPECT_NE(host.messages[0].find("Fehlercode = " + std::to_string(ELOOP)), std::string::npos)
            << host.messages[0];
        EXPECT_NE(host.messages[1].find("Fehlercode = " + std::to_string(move ? EEXIST : EACCES)),
                  std::string::npos)
            << host.messages[1];
        EXPECT_EQ(test::ListNames(outside.Path()), std::vector<std::string>{"file"}) << what;
        EXPECT_EQ(ReadFile(outside / "file"), "outside") << what;
        EXPECT_EQ(ReadFile(dst / "ro.txt"), "kept") << what;
        struct stat st;
        ASSERT_EQ(::lstat((dst / "tofile").c_str(), &st), 0);
        // The copy put a file where the link was; the move left the link.
        EXPECT_EQ(S_ISLNK(st.st_mode), move) << what;
        if (!move) {
            EXPECT_EQ(ReadFile(dst / "tofile"), "new");
        }
        EXPECT_TRUE(Exists(src / "linked/x.txt")) << what;
        EXPECT_TRUE(Exists(src / "ro.txt")) << what;
    }
}

// A directory the far target spells in other letter case takes the file, as a near one does; a
// directory of the same letters twice there keeps each its own.
TEST(RemoteTransfer, AFarTargetsSpellingOfADirectoryIsKept) {
    TempDir scripts, src, dst;
    WriteFile(src / "Sub/new.txt", "new");
    WriteFile(src / "twin/a.txt", "a");
    test::MakeDirs(dst / "SUB");
    test::MakeDirs(dst / "Twin");
    test::MakeDirs(dst / "TWIN");
    CompareEntry renamed = Entry("Sub/new.txt", kInDir1 | kFlagOnlyDir1);
    CompareEntry twin = Entry("twin/a.txt", kInDir1 | kFlagOnlyDir1);
    RecordingHost host;
    const remote::ConnectOptions options = Through(FarEnd(scripts));
    const TransferResult result =
        RunTransfer({&renamed, &twin}, src.Path(), OnFarEnd(dst.Path()), false, host, &options);
    EXPECT_EQ(result.copiedNames, (std::vector<std::string>{"Sub/new.txt", "twin/a.txt"}));
    EXPECT_EQ(Everything(dst.Path()), (std::vector<std::string>{"SUB", "SUB/new.txt", "TWIN",
                                                                "Twin", "twin", "twin/a.txt"}));
}

// A far end killed in the middle of a file, either way: nothing of the file is at the target,
// a moved source stays, the message says what happened, and the files after it fail at once.
TEST(RemoteTransfer, AFarEndKilledMidFileLeavesNoTargetAndKeepsTheSource) {
    for (const bool targetFar : {true, false}) {
        for (const bool move : {false, true}) {
            TempDir scripts, src, dst;
            const std::string content = test::PatternContent(6 * 1024 * 1024);
            WriteFile(src / "big.bin", content);
            WriteFile(src / "after.txt", "after");
            CompareEntry big = Entry("big.bin", kInDir1 | kFlagOnlyDir1);
            CompareEntry after = Entry("after.txt", kInDir1 | kFlagOnlyDir1);
            RecordingHost host;
            const remote::ConnectOptions options =
                Through(KilledFarEnd(scripts, targetFar, 2 * 1024 * 1024));
            const std::string sourceDir = targetFar ? src.Path() : OnFarEnd(src.Path());
            const std::string targetDir = targetFar ? OnFarEnd(dst.Path()) : dst.Path();
            const TransferResult result =
                RunTransfer({&big, &after}, sourceDir, targetDir, move, host, &options);

            const std::string what = std::string(targetFar ? "to" : "from") + " the far end, " +
                                     (move ? "move" : "copy");
            EXPECT_TRUE(result.copiedNames.empty()) << what;
            EXPECT_TRUE(test::ListNames(dst.Path()).empty()) << what;
            EXPECT_EQ(ReadFile(src / "big.bin"), content) << what;
            EXPECT_EQ(ReadFile(src / "after.txt"), "after") << what;
            // Killed after all the bytes it was to pass on, in the middle of the file.
            EXPECT_EQ(ReadFile(scripts / "left"), "0") << what;
            ASSERT_EQ(host.messages.size(), 2u) << what;
            for (const std::string& message : host.messages) {
                EXPECT_NE(message.find("Fehlercode = " + std::to_string(kConnectionLost) +
                                       " (Die Verbindung zu testhost ist abgebrochen: "),
                          std::string::npos)
                    << what << ": " << message;
            }
        }
    }
}

// A write that tries to leave the tree, by name or by a link, reaches nothing outside it.
TEST(RemoteTransfer, NothingBeyondTheFarTreeIsReached) {
    TempDir dir;
    const std::string root = dir / "tree/";
    WriteFile(root + "inside.txt", "inside");
    test::MakeDirs(root + "sub");
    WriteFile(dir / "secret", "secret");
    test::MakeDirs(dir / "outside");
    test::MakeSymlink(dir / "outside", root + "out");
    test::MakeSymlink(dir / "secret", root + "secretlink");
    std::string error;
    auto tree = remote::RemoteTree::Start({DOLVANIK_CLI_PATH, "--serve"}, "testhost", root,
                                          remote::ConnectOptions(), {}, error);
    ASSERT_TRUE(tree) << error;
    remote::RemoteTreeWrite far(std::move(tree), OnFarEnd(root));
    FileHead head;
    head.mode = 0644;
    struct Case {
        const char* name;
        int code;
    };
    for (const Case& c :
         {Case{"../escape", EXDEV}, Case{"/tmp/escape", EXDEV}, Case{"sub/../../escape", EXDEV},
          Case{"out/escape", ELOOP}, Case{"inside.txt/x", ENOTDIR}}) {
        std::unique_ptr<TreeFileOut> out;
        const int code = far.OpenOut(c.name, head, true, out);
        EXPECT_EQ(code, c.code) << c.name << ": " << platform::SystemErrorText(code);
        EXPECT_EQ(far.MakeDirectory(c.name), c.code) << c.name;
    }
    for (const char* name : {"../secret", "secretlink", "out/../../secret"}) {
        std::unique_ptr<TreeFileIn> in;
        EXPECT_EQ(far.OpenIn(name, in), EXDEV) << name;
    }
    for (const char* name : {"../secret", "out/../../secret", "out/file"}) {
        EXPECT_EQ(far.Remove(name, FileHead()), EXDEV) << name;
    }
    // A link in the tree is removed as the link: what it leads to stays.
    EXPECT_EQ(far.Remove("secretlink", FileHead()), 0);
    EXPECT_FALSE(Exists(root + "secretlink"));
    std::vector<std::string> names = test::ListNames(dir.Path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"outside", "secret", "tree"}));
    EXPECT_TRUE(test::ListNames(dir / "outside").empty());
    EXPECT_EQ(ReadFile(dir / "secret"), "secret");
}

// A copy whose bytes are not those the source read is never put in place, at either end.
TEST(RemoteTransfer, ADigestThatDoesNotMatchLeavesNothing) {
    TempDir dir;
    test::MakeDirs(dir / "far/x");
    test::MakeDirs(dir / "near/x");
    std::string error;
    auto tree = remote::RemoteTree::Start({DOLVANIK_CLI_PATH, "--serve"}, "testhost", dir / "far/",
                                          remote::ConnectOptions(), {}, error);
    ASSERT_TRUE(tree) << error;
    remote::RemoteTreeWrite far(std::move(tree), OnFarEnd(dir / "far/"));
    LocalTreeWrite near(dir / "near/");
    FileHead head;
    head.mode = 0644;
    const std::string bytes = test::PatternContent(600000);
    platform::Sha256 hash;
    hash.Update(bytes);
    const platform::Digest right = hash.Final();
    platform::Digest wrong = right;
    wrong[5] ^= 1;
    for (TreeWrite* side : std::initializer_list<TreeWrite*>{&far, &near}) {
        for (const bool replace : {true, false}) {
            std::unique_ptr<TreeFileOut> out;
            ASSERT_EQ(side->OpenOut("x/file", head, replace, out), 0);
            ASSERT_EQ(out->Write(bytes), 0);
            EXPECT_EQ(out->Finish(wrong), kDigestMismatch) << side->Shown("x/file");
        }
        // The same bytes with their own digest go through.
        std::unique_ptr<TreeFileOut> out;
        ASSERT_EQ(side->OpenOut("x/good", head, true, out), 0);
        ASSERT_EQ(out->Write(bytes), 0);
        EXPECT_EQ(out->Finish(right), 0) << side->Shown("x/good");
    }
    EXPECT_EQ(test::ListNames(dir / "far/x"), std::vector<std::string>{"good"});
    EXPECT_EQ(test::ListNames(dir / "near/x"), std::vector<std::string>{"good"});
    EXPECT_EQ(ReadFile(dir / "far/x/good"), bytes);
}

TEST(RemoteTransfer, AFullDiskAtTheFarEndLeavesNothingThere) {
    test::FullFileSystem full;
    if (full.Path().empty()) GTEST_SKIP() << full.Reason();
    TempDir scripts, src;
    WriteFile(src / "a.bin", test::PatternContent(300000));
    CompareEntry a = Entry("a.bin", kInDir1 | kFlagOnlyDir1);
    for (const bool move : {false, true}) {
        RecordingHost host;
        const remote::ConnectOptions options = Through(FarEnd(scripts));
        const TransferResult result =
            RunTransfer({&a}, src.Path(), OnFarEnd(full.Path()), move, host, &options);
        EXPECT_EQ(result.failedNames, std::vector<std::string>{"a.bin"});
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find("Fehlercode = " + std::to_string(ENOSPC)),
                  std::string::npos)
            << host.messages[0];
        EXPECT_EQ(test::ListNames(full.Path()), std::vector<std::string>{"filler"});
        EXPECT_EQ(ReadFile(src / "a.bin"), test::PatternContent(300000));
    }
}

// A far end that cannot be reached fails every file with the connection's own words.
TEST(RemoteTransfer, AConnectionThatCannotBeMadeFailsEachFileWithItsReason) {
    TempDir scripts, src;
    WriteFile(src / "a", "a");
    WriteFile(src / "b", "b");
    CompareEntry a = Entry("a", kInDir1 | kFlagOnlyDir1);
    CompareEntry b = Entry("b", kInDir1 | kFlagOnlyDir1);
    const remote::ConnectOptions options =
        Through(Script(scripts, "refused",
                       "echo 'ssh: connect to host testhost port 22: Connection refused' >&2\n"
                       "exit 255\n"));
    RecordingHost host;
    const TransferResult result =
        RunTransfer({&a, &b}, src.Path(), "testhost:/nowhere/", true, host, &options);
    EXPECT_EQ(result.failedNames, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1],
              "Datei: " + src.Path() + "b kann nicht verschoben werden.\nFehlercode = " +
                  std::to_string(kConnectionLost) +
                  " (Verbindung zu testhost fehlgeschlagen: ssh: connect to host testhost port 22: "
                  "Connection refused)\n");
    // Nothing was done: the log holds the failures alone.
    EXPECT_EQ(host.log, host.messages);
    EXPECT_EQ(ReadFile(src / "a"), "a");
}

// The terminal's --dry-run reaches no machine; its --log names the far files as the user did.
TEST(RemoteTransfer, TheTerminalsDryRunAndLog) {
    TempDir scripts, src, dst, logs;
    WriteFile(src / "sub/a.txt", "a");
    CompareEntry a = Entry("sub/a.txt", kInDir1 | kFlagOnlyDir1);
    const std::string targetDir = OnFarEnd(dst.Path());
    for (const bool dryRun : {true, false}) {
        cli::TerminalTransferOptions options;
        options.dryRun = dryRun;
        options.logPath = logs / "transfer.log";
        // A dry run that tried to connect would fail: this "ssh" says so and ends.
        options.connect = Through(
            dryRun ? Script(scripts, "never", "touch '" + (logs / "tried") + "'\nexit 255\n")
                   : FarEnd(scripts));
        char* text = nullptr;
        size_t size = 0;
        std::FILE* out = ::open_memstream(&text, &size);
        std::string logError;
        const cli::TerminalTransferResult done =
            cli::RunTerminalTransfer({&a}, src.Path(), targetDir, options, out, logError);
        std::fclose(out);
        const std::string output(text, size);
        std::free(text);
        EXPECT_FALSE(done.logFailed) << logError;
        if (dryRun) {
            EXPECT_EQ(output, "Kopieren\tsub/a.txt\n");
            EXPECT_FALSE(Exists(logs / "tried"));
            EXPECT_FALSE(Exists(logs / "transfer.log"));
            EXPECT_TRUE(test::ListNames(dst.Path()).empty());
        } else {
            EXPECT_EQ(output,
                      "kopiert\tsub/a.txt\nDateien erfolgreich kopiert = 1. (Fehler = 0)\n");
            EXPECT_EQ(ReadFile(dst / "sub/a.txt"), "a");
            const std::string log = ReadFile(logs / "transfer.log");
            EXPECT_NE(log.find("Bilde neues Verzeichnis: " + targetDir + "sub/"), std::string::npos)
                << log;
            EXPECT_NE(log.find("Kopiere Datei von: " + src.Path() + "sub/a.txt nach " + targetDir +
                               "sub/a.txt"),
                      std::string::npos)
                << log;
        }
    }
}

// A far source written to while it is fetched is no copy: nothing lands, and a moved one stays.
TEST(RemoteTransfer, AFarSourceThatChangesWhileItIsFetchedFails) {
    for (const bool move : {false, true}) {
        TempDir scripts, src, dst;
        const std::string content = test::PatternContent(12 * 1024 * 1024);
        WriteFile(src / "big.bin", content);
        // The far end's answers pass through unchanged; after the first megabyte the file grows.
        const std::string far =
            Script(scripts, "changing",
                   "fifo=\"" + scripts.Path() + "fifo.$$\"\nmkfifo \"$fifo\"\nexec 4<&0\n'" +
                       DOLVANIK_CLI_PATH + "' --serve <&4 >\"$fifo\" &\nexec 3<\"$fifo\"\n" +
                       PassOn(1024 * 1024, scripts / "left") + " <&3\necho more >>'" +
                       (src / "big.bin") + "'\ncat <&3\nwait\nrm -f \"$fifo\"\n");
        CompareEntry big = Entry("big.bin", kInDir1 | kFlagOnlyDir1);
        RecordingHost host;
        const remote::ConnectOptions options = Through(far);
        const TransferResult result =
            RunTransfer({&big}, OnFarEnd(src.Path()), dst.Path(), move, host, &options);
        EXPECT_EQ(result.failedNames, std::vector<std::string>{"big.bin"});
        EXPECT_EQ(ReadFile(scripts / "left"), "0");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find("Fehlercode = " + std::to_string(EAGAIN)),
                  std::string::npos)
            << host.messages[0];
        EXPECT_TRUE(test::ListNames(dst.Path()).empty());
        EXPECT_EQ(ReadFile(src / "big.bin"), content + "more\n");
    }
}

// The far end runs as a user without rights there: what that user may not read or write fails
// with the far end's own error number, and nothing is left.
TEST(RemoteTransfer, WhatTheFarUserMayNotDoFailsWithItsCode) {
    const std::vector<std::string> serve = test::AsUnprivilegedUser({DOLVANIK_CLI_PATH, "--serve"});
    if (serve.empty()) {
        GTEST_SKIP() << "running as root and setpriv is missing: no way to run the far end as a "
                        "user without rights";
    }
    TempDir scripts, near, far;
    std::string command = "exec";
    for (const std::string& word : serve) command += " '" + word + "'";
    const remote::ConnectOptions options = Through(Script(scripts, "unprivileged", command + "\n"));
    WriteFile(near / "locked/a.txt", "a");
    test::MakeDirs(far / "locked");
    WriteFile(far / "secret.txt", "secret");
    test::Chmod(far / "locked", 0555);
    test::Chmod(far / "secret.txt", 0200);
    CompareEntry locked = Entry("locked/a.txt", kInDir1 | kFlagOnlyDir1);
    CompareEntry secret = Entry("secret.txt", kInDir1 | kFlagOnlyDir1);
    RecordingHost toFar, fromFar;
    EXPECT_EQ(RunTransfer({&locked}, near.Path(), OnFarEnd(far.Path()), false, toFar, &options)
                  .failedNames.size(),
              1u);
    EXPECT_EQ(RunTransfer({&secret}, OnFarEnd(far.Path()), near.Path(), true, fromFar, &options)
                  .failedNames.size(),
              1u);
    for (const RecordingHost* host : {&toFar, &fromFar}) {
        ASSERT_EQ(host->messages.size(), 1u);
        EXPECT_NE(host->messages[0].find("Fehlercode = " + std::to_string(EACCES)),
                  std::string::npos)
            << host->messages[0];
    }
    EXPECT_TRUE(test::ListNames(far / "locked").empty());
    EXPECT_EQ(test::ListNames(near.Path()), std::vector<std::string>{"locked"});
    EXPECT_EQ(ReadFile(far / "secret.txt"), "secret");
}

// Through a real sshd, as a user reaches another machine: both directions, copy and move.
// A far file opened from the list is fetched into a private directory of its own, read-only,
// under its own name beside the other file of its pair; the directory goes with the copies.
TEST(FetchedCopies, AFarFileIsFetchedCheckedAndRemovedWithTheCopies) {
    TempDir dir;
    const std::string farEnd = FarEnd(dir);
    WriteFile(dir / "far/sub/report.txt", "far bytes");
    WriteFile(dir / "here/sub/report.txt", "near bytes");
    const std::string runtime = dir / "runtime";
    test::MakeDirs(runtime);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string made;
    {
        FetchedCopies copies;
        std::string error;
        const std::string near =
            copies.LocalPath(dir / "here/", "sub/report.txt", Through(farEnd), error);
        EXPECT_EQ(near, dir / "here/sub/report.txt");  // a file here is not copied
        const std::string far =
            copies.LocalPath(OnFarEnd(dir / "far/"), "sub/report.txt", Through(farEnd), error);
        ASSERT_FALSE(far.empty()) << error;
        EXPECT_EQ(ReadFile(far), "far bytes");
        EXPECT_EQ(far.substr(far.rfind('/')), "/report.txt");
        EXPECT_EQ(StatOf(far).st_mode & 0222, 0u);
        EXPECT_EQ(far.rfind(runtime, 0), 0u);
        made = far.substr(0, far.rfind('/'));
        EXPECT_EQ(StatOf(made.substr(0, made.rfind('/'))).st_mode & 0777, 0700u);
        // A second fetch of the same name keeps the first.
        const std::string again =
            copies.LocalPath(OnFarEnd(dir / "far/"), "sub/report.txt", Through(farEnd), error);
        EXPECT_NE(again, far);
        EXPECT_EQ(ReadFile(far), "far bytes");
        struct Case {
            std::string dir;
            std::string name;
            const char* reason;
        };
        const Case failures[] = {
            {OnFarEnd(dir / "far/"), "missing.txt", "kann nicht auf diesen Rechner geholt"},
            {OnFarEnd(dir / "far/"), "../here/sub/report.txt", "kann nicht auf diesen Rechner"},
            {OnFarEnd(dir / "far/"), "sub", "kann nicht auf diesen Rechner geholt"},
            {"-x:/far/", "a", "-x"},
        };
        for (const Case& c : failures) {
            EXPECT_EQ(copies.LocalPath(c.dir, c.name, Through(farEnd), error), "") << c.name;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        }
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(Exists(made));
    EXPECT_EQ(Everything(runtime), std::vector<std::string>());
}

// The far files of one directory cross one connection, kept while the copies are. One that has
// broken since is made anew, unseen by the user: the far end killed (the connection ends), or
// stopped (it stays silent until the fetch gives up on it).
TEST(FetchedCopies, AFarDirectoryIsConnectedToOnceAndAgainWhenItBroke) {
    for (const int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        // Each start writes its process number, which the far end keeps.
        const std::string starts = dir / "starts";
        remote::ConnectOptions options = Through(
            Script(dir, "far-end",
                   "echo $$ >> '" + starts + "'\nexec '" + DOLVANIK_CLI_PATH + "' --serve\n"));
        options.silenceSeconds = 2;
        WriteFile(dir / "far/a.txt", "a");
        WriteFile(dir / "far/sub/b.txt", "b");
        auto started = [&] {
            std::vector<pid_t> pids;
            std::istringstream lines(ReadFile(starts));
            for (pid_t pid; lines >> pid;) pids.push_back(pid);
            return pids;
        };
        FetchedCopies copies;
        std::string error;
        for (const char* name : {"a.txt", "sub/b.txt"}) {
            const std::string path = copies.LocalPath(OnFarEnd(dir / "far/"), name, options, error);
            ASSERT_FALSE(path.empty()) << error;
        }
        ASSERT_EQ(started().size(), 1u);
        ::kill(started()[0], signal);
        const std::string path = copies.LocalPath(OnFarEnd(dir / "far/"), "a.txt", options, error);
        ASSERT_FALSE(path.empty()) << error;
        EXPECT_EQ(ReadFile(path), "a");
        EXPECT_EQ(started().size(), 2u);
    }
}

TEST(RemoteTransferOverSsh, CopiesAndMovesEitherWay) {
    TempDir keys;
    test::TestSshd sshd(keys);
    if (!sshd.Skip().empty()) GTEST_SKIP() << sshd.Skip();
    remote::ConnectOptions options;
    options.sshProgram = sshd.SshSetting("client_key");
    options.remoteProgram = DOLVANIK_CLI_PATH;
    options.connectSeconds = 30;
    const std::string content = test::PatternContent(1500000);
    for (const bool targetFar : {true, false}) {
        for (const bool move : {false, true}) {
            TempDir src, dst;
            WriteFile(src / "sub/a.bin", content);
            test::SetMtime(src / "sub/a.bin", 1500000000, 5);
            WriteFile(src / "both.txt", "new");
            WriteFile(dst / "both.txt", "old");
            CompareEntry a = Entry("sub/a.bin", kInDir1 | kFlagOnlyDir1);
            CompareEntry both = Entry("both.txt", kInDir1 | kInDir2 | kFlagUnequal);
            const std::string sourceDir = targetFar ? src.Path() : sshd.LocationText(src.Path());
            const std::string targetDir = targetFar ? sshd.LocationText(dst.Path()) : dst.Path();
            RecordingHost host;
            const TransferResult result =
                RunTransfer({&a, &both}, sourceDir, targetDir, move, host, &options);

            const std::string what =
                std::string(targetFar ? "to" : "from") + " sshd, " + (move ? "move" : "copy");
            EXPECT_EQ(result.copiedNames,
                      (move ? std::vector<std::string>{"sub/a.bin"}
                            : std::vector<std::string>{"sub/a.bin", "both.txt"}))
                << what;
            EXPECT_EQ(ReadFile(dst / "sub/a.bin"), content) << what;
            EXPECT_EQ(StatOf(dst / "sub/a.bin").st_mtim.tv_nsec, 5) << what;
            EXPECT_EQ(Exists(src / "sub/a.bin"), !move) << what;
            EXPECT_EQ(ReadFile(dst / "both.txt"), move ? "old" : "new") << what;
            EXPECT_EQ(host.messages.size(), move ? 1u : 0u) << what;
            EXPECT_EQ(Everything(dst.Path()),
                      (std::vector<std::string>{"both.txt", "sub", "sub/a.bin"}))
                << what;
        }
    }
}

// Through a real sshd: a link and a read-only file at the far target stay, and a far end killed
// in the middle of a file leaves nothing there and the moved source where it was.
TEST(RemoteTransferOverSsh, AFarTargetStaysWholeWhateverHappens) {
    TempDir keys, scripts;
    test::TestSshd sshd(keys);
    if (!sshd.Skip().empty()) GTEST_SKIP() << sshd.Skip();
    remote::ConnectOptions options;
    options.sshProgram = sshd.SshSetting("client_key");
    options.remoteProgram = DOLVANIK_CLI_PATH;
    options.connectSeconds = 30;
    {
        TempDir src, dst, outside;
        WriteFile(src / "linked/x.txt", "x");
        WriteFile(src / "ro.txt", "new");
        WriteFile(dst / "ro.txt", "kept");
        test::Chmod(dst / "ro.txt", 0444);
        test::MakeSymlink(outside.Path(), dst / "linked");
        CompareEntry linked = Entry("linked/x.txt", kInDir1 | kFlagOnlyDir1);
        CompareEntry readOnly = Entry("ro.txt", kInDir1 | kInDir2 | kFlagUnequal);
        RecordingHost host;
        const TransferResult result = RunTransfer(
            {&linked, &readOnly}, src.Path(), sshd.LocationText(dst.Path()), false, host, &options);
        EXPECT_EQ(result.failedNames, (std::vector<std::string>{"linked/x.txt", "ro.txt"}));
        EXPECT_TRUE(test::ListNames(outside.Path()).empty());
        EXPECT_EQ(ReadFile(dst / "ro.txt"), "kept");
    }
    for (const bool move : {false, true}) {
        TempDir src, dst;
        const std::string content = test::PatternContent(6 * 1024 * 1024);
        WriteFile(src / "big.bin", content);
        CompareEntry big = Entry("big.bin", kInDir1 | kFlagOnlyDir1);
        remote::ConnectOptions killed = options;
        killed.remoteProgram = KilledFarEnd(scripts, true, 2 * 1024 * 1024);
        RecordingHost host;
        const TransferResult result =
            RunTransfer({&big}, src.Path(), sshd.LocationText(dst.Path()), move, host, &killed);
        EXPECT_EQ(result.failedNames, std::vector<std::string>{"big.bin"});
        EXPECT_TRUE(test::ListNames(dst.Path()).empty());
        EXPECT_EQ(ReadFile(src / "big.bin"), content);
        EXPECT_EQ(ReadFile(scripts / "left"), "0");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find("(Die Verbindung zu "), std::string::npos)
            << host.messages[0];
    }
}

}  // namespace
}  // namespace dolvanik
