// The terminal front end with a directory on another machine: `--rsh` names a stand-in for ssh
// that runs the remote command here as ssh would run it there (through a shell), so that the
// whole way is taken but the network. Its output must be that of the same comparison of the two
// trees on this machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/child_process.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/subprocess.h"

namespace dolvanik {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHost = "testhost:";

std::string WithoutHost(std::string text) {
    const std::string host = kHost;
    for (size_t at = text.find(host); at != std::string::npos; at = text.find(host, at)) {
        text.erase(at, host.size());
    }
    return text;
}

// A stand-in for ssh: drops its options and the host, and runs the remote command through the
// shell as sshd does; with FAR_END_PID set it writes the far end's process id there first.
std::string MakeRsh(const test::TempDir& dir) {
    const std::string path = dir / "rsh";
    test::WriteFile(path,
                    "#!/bin/sh\n"
                    "while [ $# -gt 0 ] && [ \"$1\" != \"--\" ]; do shift; done\n"
                    "shift 2\n"
                    "[ -n \"$FAR_END_PID\" ] && echo $$ > \"$FAR_END_PID\"\n"
                    "eval \"exec $*\"\n");
    test::Chmod(path, 0755);
    return path;
}

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

CliRun Cli(const std::vector<std::string>& arguments, bool unprivileged) {
    std::vector<std::string> argv = {DOLVANIK_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (unprivileged) argv = test::AsUnprivilegedUser(argv);
    const test::ProcessResult result =
        test::RunProcess(argv, {"XDG_CONFIG_HOME=/nonexistent-dolvanik-test"});
    return {result.exitCode, WithoutHost(result.out), WithoutHost(result.err)};
}

TEST(CliRemote, TheOutputIsThatOfALocalRunWithReadErrorsAndExclusionsAtTheFarEnd) {
    if (test::AsUnprivilegedUser({"x"}).empty()) GTEST_SKIP() << "no setpriv as root";
    test::TempDir dir;
    const std::string rsh = MakeRsh(dir);
    const std::string a = dir / "a/";
    const std::string b = dir / "b/";
    test::WriteFile(a + "same", "same");
    test::WriteFile(b + "same", "same");
    test::WriteFile(a + "diff", "1234");
    test::WriteFile(b + "diff", "1235");
    test::WriteFile(a + "locked", "secret");
    test::WriteFile(b + "locked", "secret");
    test::Chmod(b + "locked", 0);
    test::WriteFile(a + "secret/x", "x");
    test::WriteFile(b + "secret/x", "x");
    test::Chmod(b + "secret", 0);
    test::WriteFile(a + "only1", "1");
    test::WriteFile(b + "Only2\nline", "2");
    test::MakeFifo(b + "fifo");
    test::WriteFile(a + "fifo", "");
    for (const char* file : {"same", "diff", "locked", "fifo"}) {
        test::SetMtime(a + file, 1500000000);
        test::SetMtime(b + file, 1500000000);
    }
    const std::vector<std::vector<std::string>> optionSets = {
        {"--all", "--json"},
        {"--all", "--algorithm=0"},
        {"--all", "--exclude", "secret/", "--exclude", "locked"},
        {"--sort", "--no-subdirs"},
    };
    for (const auto& options : optionSets) {
        std::vector<std::string> local = options;
        local.insert(local.end(), {a, b});
        const CliRun expected = Cli(local, true);
        EXPECT_NE(expected.exitCode, 0);
        for (int remoteSides : {1, 2, 3}) {
            std::vector<std::string> remote = {"--rsh", rsh, "--remote-program", DOLVANIK_CLI_PATH};
            remote.insert(remote.end(), options.begin(), options.end());
            remote.push_back(((remoteSides & 1) != 0 ? kHost : "") + a);
            remote.push_back(((remoteSides & 2) != 0 ? kHost : "") + b);
            const CliRun run = Cli(remote, true);
            const std::string what =
                options[0] + " " + options[1] + ", remote " + std::to_string(remoteSides);
            EXPECT_EQ(run.exitCode, expected.exitCode) << what << "\n" << run.err;
            EXPECT_EQ(run.out, expected.out) << what;
            EXPECT_EQ(run.err, expected.err) << what;
        }
    }
}

TEST(CliRemote, ALocationThatCannotBeUsedOrReachedIsAFailureWithItsReason) {
    test::TempDir dir;
    const std::string rsh = MakeRsh(dir);
    test::MakeDirs(dir / "a");
    struct Case {
        std::vector<std::string> arguments;
        const char* part;
    };
    const Case cases[] = {
        {{"--", dir / "a", "ssh://host:99999/x"}, "Portnummer"},
        {{"--", dir / "a", "-x:/tmp"}, "-x"},
        {{"--rsh", rsh, "--remote-program", dir / "missing program", dir / "a", "testhost:/tmp"},
         "Verbindung zu testhost fehlgeschlagen: "},
        {{"--rsh", "ssh 'unclosed", dir / "a", "testhost:/tmp"}, "SshProgramm"},
        {{"--rsh", rsh, "--remote-program", DOLVANIK_CLI_PATH, dir / "a",
          "testhost:" + dir / "nothing"},
         "kann nicht gelesen werden"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.arguments, false);
        EXPECT_EQ(run.exitCode, 2) << c.part << "\n" << run.err;
        EXPECT_NE(run.err.find(c.part), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The comparison and the copy after it reach the far end the same way (--rsh, --remote-program):
// a copy or a move with either side elsewhere leaves the trees as the same run on this machine.
TEST(CliRemote, CopyAndMoveAfterTheComparisonReachTheFarEnd) {
    for (const char* mode : {"--copy", "--move"}) {
        for (int remoteSides : {1, 2}) {
            test::TempDir dir;
            const std::string rsh = MakeRsh(dir);
            const std::string a = dir / "a/";
            const std::string b = dir / "b/";
            test::WriteFile(a + "new/deep", "new file");
            test::WriteFile(a + "changed", "version 2");
            test::WriteFile(b + "changed", "version 1");
            test::WriteFile(b + "only2", "kept");
            const std::string what = std::string(mode) + ", remote " + std::to_string(remoteSides);
            const bool moved = std::string(mode) == "--move";
            // A move never replaces, so it is asked for the new file only.
            const CliRun run = Cli(
                {"--rsh", rsh, "--remote-program", DOLVANIK_CLI_PATH, mode, moved ? "1" : "1,<>",
                 (remoteSides == 1 ? kHost : "") + a, (remoteSides == 2 ? kHost : "") + b},
                false);
            EXPECT_EQ(run.exitCode, 0) << what << "\n" << run.out << run.err;
            EXPECT_EQ(test::ReadFile(b + "new/deep"), "new file") << what;
            EXPECT_EQ(test::ReadFile(b + "only2"), "kept") << what;
            EXPECT_EQ(test::ReadFile(b + "changed"), moved ? "version 1" : "version 2") << what;
            EXPECT_EQ(::access((a + "new/deep").c_str(), F_OK) == 0, !moved) << what;
            EXPECT_EQ(test::ReadFile(a + "changed"), "version 2") << what;
        }
    }
}

TEST(CliRemote, CtrlCEndsTheRunAndTheFarEnd) {
    test::TempDir dir;
    const std::string rsh = MakeRsh(dir);
    test::MakeSparseFile(dir / "a/huge", int64_t{64} << 30, 'z');
    test::MakeSparseFile(dir / "b/huge", int64_t{64} << 30, 'z');
    const std::string pidFile = dir / "far.pid";
    ::setenv("FAR_END_PID", pidFile.c_str(), 1);
    platform::ChildProcess cli;
    ASSERT_EQ(
        platform::StartChildProcess({DOLVANIK_CLI_PATH, "--quiet", "--rsh", rsh, "--remote-program",
                                     DOLVANIK_CLI_PATH, dir / "a", kHost + dir / "b"},
                                    true, cli),
        0);
    ::unsetenv("FAR_END_PID");
    // Well into the hashing of the huge pair.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const pid_t far = std::atoi(test::ReadFile(pidFile).c_str());
    ASSERT_GT(far, 0);
    EXPECT_EQ(::kill(far, 0), 0);
    const auto interrupted = Clock::now();
    ::kill(cli.pid, SIGINT);
    int status = 0;
    const bool ended = platform::WaitForChild(cli.pid, 10000, status);
    const long long took =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - interrupted).count();
    if (!ended) platform::EndChild(cli.pid, 0, status);
    ASSERT_TRUE(ended);
    std::printf("dolvanik-cli ended %lld ms after Ctrl-C\n", took);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_NE(::kill(far, 0), 0);  // ended, and waited for, by the program
    EXPECT_LT(took, 2000);         // a hang, not a speed, is what this catches
}

}  // namespace
}  // namespace dolvanik
