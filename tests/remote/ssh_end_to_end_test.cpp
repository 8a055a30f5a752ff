// A tree on another machine reached as a user reaches it: the system's ssh client, a real sshd
// (Debian's openssh-server) started by the test on 127.0.0.1 with its own host key, a key made
// for the run and a free port. Nothing of the system's own ssh configuration is read or changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "platform/dir_search.h"
#include "remote/remote_tree.h"
#include "tests/remote/test_sshd.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/subprocess.h"

namespace dolvanik::remote {
namespace {

using test::TestSshd;

TEST(RemoteOverSsh, ATreeIsListedAndHashedThroughARealSshd) {
    test::TempDir dir;
    TestSshd sshd(dir);
    if (!sshd.Skip().empty()) GTEST_SKIP() << sshd.Skip();
    const std::string root = dir / "tree/";
    test::WriteFile(root + "a.txt", "alpha");
    test::WriteFile(root + "A.txt", "ALPHA!");
    test::WriteFile(root + "sub/b.bin", test::PatternContent(700000));

    ConnectOptions options;
    options.sshProgram = sshd.SshSetting("client_key");
    options.remoteProgram = DOLVANIK_CLI_PATH;
    options.connectSeconds = 30;
    std::string error;
    auto tree = RemoteTree::Connect(sshd.Location(root), options, {}, error);
    ASSERT_TRUE(tree) << error;
    WalkOptions walk;
    ASSERT_EQ(tree->StartWalk(walk, error), 0) << error;
    for (const std::string relative : {"", "sub"}) {
        std::vector<platform::DirEntryInfo> far;
        std::vector<platform::DirEntryInfo> local;
        ASSERT_EQ(tree->Take(relative, far), 0);
        ASSERT_EQ(platform::ListDirectory(root + relative, local), 0);
        ASSERT_EQ(far.size(), local.size()) << relative;
        for (size_t i = 0; i < far.size(); ++i) {
            EXPECT_EQ(far[i].name, local[i].name);
            EXPECT_EQ(far[i].size, local[i].size);
            EXPECT_EQ(far[i].lastWriteTime, local[i].lastWriteTime);
        }
    }
    DigestAnswer answer;
    ASSERT_EQ(tree->WaitDigest(tree->AskDigest("sub/b.bin", 700000), answer), 0);
    const auto sum = test::RunProcess({"/usr/bin/sha256sum", root + "sub/b.bin"});
    char hex[65] = {};
    for (size_t i = 0; i < kDigestSize; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", answer.digest[i]);
    EXPECT_EQ(std::string(hex), sum.out.substr(0, 64));
    std::printf("bytes over ssh: %lld sent, %lld received\n",
                static_cast<long long>(tree->BytesSent()),
                static_cast<long long>(tree->BytesReceived()));

    // A key the far end does not know, and a program it does not have: ssh's own words, and the
    // far shell's, in the message.
    auto refused = RemoteTree::Connect(
        sshd.Location(root),
        [&] {
            ConnectOptions other = options;
            other.sshProgram = sshd.SshSetting("stranger_key");
            return other;
        }(),
        {}, error);
    EXPECT_FALSE(refused);
    std::printf("%s\n", error.c_str());
    EXPECT_NE(error.find("Verbindung zu "), std::string::npos) << error;
    EXPECT_NE(error.find("fehlgeschlagen: "), std::string::npos) << error;
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    options.remoteProgram = dir / "no such program";
    EXPECT_FALSE(RemoteTree::Connect(sshd.Location(root), options, {}, error));
    EXPECT_NE(error.find("no such program"), std::string::npos) << error;
    std::printf("%s\n", error.c_str());
}

TEST(RemoteOverSsh, TheTerminalFrontEndComparesThroughSshAsItDoesHere) {
    test::TempDir dir;
    TestSshd sshd(dir);
    if (!sshd.Skip().empty()) GTEST_SKIP() << sshd.Skip();
    const std::string a = dir / "a/";
    const std::string b = dir / "b/";
    test::WriteFile(a + "same", "same");
    test::WriteFile(b + "same", "same");
    test::WriteFile(a + "diff", "abcd");
    test::WriteFile(b + "diff", "abce");
    test::WriteFile(a + "sub/only1", "1");
    test::WriteFile(b + "SUB/only2", "2");
    test::WriteFile(a + "big", test::PatternContent(3000000));
    test::WriteFile(b + "big", test::PatternContent(3000000));
    for (const char* name : {"same", "diff", "big"}) {
        test::SetMtime(a + name, 1500000000);
        test::SetMtime(b + name, 1500000000);
    }
    const auto local = test::RunProcess({DOLVANIK_CLI_PATH, "--all", a, b});
    ASSERT_EQ(local.exitCode, 1) << local.err;
    const RemoteLocation there = sshd.Location("");
    const std::string port = std::to_string(there.port);
    // The scp form with the port in the ssh command, and the URL form with its own.
    const std::string rsh = sshd.SshSetting("client_key");
    struct Form {
        std::string rsh;
        std::string dir1;
        std::string dir2;
    };
    const Form forms[] = {
        {rsh, a, "ssh://" + there.user + "@localhost:" + port + b},
        {rsh + " -p " + port, there.user + "@localhost:" + a, b},
    };
    for (const Form& form : forms) {
        const auto run =
            test::RunProcess({DOLVANIK_CLI_PATH, "--all", "--rsh", form.rsh, "--remote-program",
                              DOLVANIK_CLI_PATH, form.dir1, form.dir2});
        EXPECT_EQ(run.exitCode, local.exitCode) << run.err;
        EXPECT_EQ(run.out, local.out) << form.dir1 << " " << form.dir2;
        EXPECT_EQ(run.err, local.err);
    }
    // A key the far end does not know: ssh's own words in the message.
    const auto refused = test::RunProcess(
        {DOLVANIK_CLI_PATH, "--rsh", sshd.SshSetting("stranger_key"), "--remote-program",
         DOLVANIK_CLI_PATH, a, "ssh://" + there.user + "@localhost:" + port + b});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("Verbindung zu " + there.user + "@localhost:" + port +
                               " fehlgeschlagen: "),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("Permission denied"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace dolvanik::remote
