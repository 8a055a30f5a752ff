// Manifests through the terminal: a tree written as its manifest and compared against it (every
// kind of name, a byte changed, a touched file, files removed and added), the kinds of digest,
// what a manifest cannot tell, the output written whole or not at all, and the copy refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "cli_fixture.h"

namespace dolvanik::test {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Names of every kind: blanks, a line feed, a backslash, "#" and "=" (mtree's own signs), bytes
// that are not UTF-8, a leading dot, letter case, deep directories.
const std::vector<std::string> kNames = {
    "plain.txt",  "a b",          "line\nfeed", "back\\slash", "hash#and=equals",
    "l\xe4tin1",  "\xff\xfe\x01", ".hidden",    "Case",        "case",
    "d/e/f/deep", "d/tab\there",  "sp ace/x y", "-dash",       "ctl\x1b[2J",
};

class ManifestRoundTrip : public ::testing::Test {
  protected:
    void SetUp() override {
        for (size_t i = 0; i < kNames.size(); ++i) {
            trees.Put(1, kNames[i], "content " + std::to_string(i), kCliFixtureTime + i);
        }
        const ProcessResult written =
            trees.Run({"--quiet", "--manifest", trees.Dir1(), "--output", Manifest()});
        ASSERT_EQ(written.exitCode, 0) << written.err;
    }
    std::string Manifest() const { return trees.Path("tree.mtree"); }

    CliTrees trees;
};

TEST_F(ManifestRoundTrip, EveryNameEqual) {
    const ProcessResult both = trees.Run({"--quiet", "--all", "-z", trees.Dir1(), Manifest()});
    EXPECT_EQ(both.exitCode, 0) << both.err;
    std::vector<std::string> got;
    for (size_t at = 0; at < both.out.size();) {
        const size_t end = both.out.find('\0', at);
        got.push_back(both.out.substr(at, end - at));
        at = end + 1;
    }
    std::sort(got.begin(), got.end());
    std::vector<std::string> want;
    for (const std::string& name : kNames) want.push_back("=\t" + name);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // The manifest on either side, and against itself.
    EXPECT_EQ(trees.Run({"--quiet", Manifest(), trees.Dir1()}).exitCode, 0);
    EXPECT_EQ(trees.Run({"--quiet", Manifest(), Manifest()}).exitCode, 0);
}

TEST_F(ManifestRoundTrip, ChangesFound) {
    // One byte other, size and time kept: only the digest can tell.
    trees.Put(1, "plain.txt", "content X", kCliFixtureTime);
    // Touched, same content.
    SetMtime(trees.Path(1, "a b"), kCliFixtureTime + 1000);
    ASSERT_EQ(::unlink(trees.Path(1, "back\\slash").c_str()), 0);
    trees.Put(1, "d/new", "new");
    const ProcessResult run = trees.Run({"--quiet", "--sort", Manifest(), trees.Dir1()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "1<2D\ta b\n1\tback\\slash\n2\td/new\n<>\tplain.txt\n");
    const ProcessResult turned = trees.Run({"--quiet", "--sort", trees.Dir1(), Manifest()});
    EXPECT_EQ(turned.out, "2<1D\ta b\n2\tback\\slash\n1\td/new\n<>\tplain.txt\n");
}

// The attribute switches and exclusions of a comparison decide what the manifest holds.
TEST(ManifestWriting, TakesWhatTheComparisonTakes) {
    CliTrees trees;
    trees.Put(1, ".keep", "k");
    trees.Put(1, "plain", "p");
    trees.Put(1, ".x.o", "o");
    trees.Put(1, "build/.out", "b");
    // Only hidden files.
    trees.SetProfile("[Parameter]\nNormal=0\nArchiv=0\nRDOnly=0\nHidden=1\n");
    const ProcessResult run = trees.Run(
        {"--quiet", "--manifest", trees.Dir1(), "--exclude", "*.o", "--exclude", "build/"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("#mtree\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("./.keep type=file size=1 time=1500000000.000000000 sha256digest="),
              std::string::npos)
        << run.out;
    for (const char* left : {"plain", ".x.o", "build"}) {
        EXPECT_EQ(run.out.find(left), std::string::npos) << left << "\n" << run.out;
    }
}

TEST(ManifestWriting, UnreadableFileLeftOutAndTold) {
    CliTrees trees;
    trees.Put(1, "open", "o");
    trees.Put(1, "closed", "c");
    ASSERT_EQ(::chmod(trees.Path(1, "closed").c_str(), 0), 0);
    ::chmod(trees.Path("").c_str(), 0755);
    const std::vector<std::string> argv =
        AsUnprivilegedUser({DOLVANIK_CLI_PATH, "--quiet", "--manifest", trees.Dir1()});
    if (argv.empty()) GTEST_SKIP() << "no setpriv to run as an unprivileged user";
    if (::getuid() == 0) {
        ASSERT_EQ(::chmod(trees.Path("").c_str(), 0755), 0);
        ASSERT_EQ(::chmod(trees.Dir1().c_str(), 0755), 0);
    }
    const ProcessResult run = RunProcess(argv, trees.Environment());
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.out.find("./open "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("closed"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("closed"), std::string::npos) << run.err;
}

// --output is written whole or not at all: a run that fails or is cancelled leaves what stood
// there, and no file beside it.
TEST(ManifestWriting, OutputWholeOrNotAtAll) {
    CliTrees trees;
    trees.Put(1, "a", "a");
    const std::string output = trees.Path("out/m.mtree");
    MakeDirs(trees.Path("out"));
    WriteFile(output, "before");
    const ProcessResult missing =
        trees.Run({"--manifest", trees.Path("nothing"), "--output", output});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(ReadFile(output), "before");

    // Ctrl-C in the middle of a large file's digest.
    WriteFile(trees.Path(1, "large"), "");
    ASSERT_EQ(::truncate(trees.Path(1, "large").c_str(), int64_t{4} << 30), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        for (const std::string& variable : trees.Environment())
            ::putenv(::strdup(variable.c_str()));
        ::execl(DOLVANIK_CLI_PATH, DOLVANIK_CLI_PATH, "--quiet", "--manifest", trees.Dir1().c_str(),
                "--output", output.c_str(), nullptr);
        ::_exit(127);
    }
    ::usleep(300 * 1000);
    ::kill(child, SIGINT);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_EQ(ReadFile(output), "before");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(trees.Path("out"))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);

    ASSERT_EQ(::unlink(trees.Path(1, "large").c_str()), 0);
    const ProcessResult done = trees.Run({"--manifest", trees.Dir1(), "--output", output});
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(ReadFile(output).rfind("#mtree\n", 0), 0u);
}

// The directory is hashed with the manifest's kind; a manifest without digests or times says
// what it could not check, and is not taken for proof of equality.
TEST(ManifestComparing, KindsAndWhatCannotBeChecked) {
    CliTrees trees;
    trees.Put(1, "a", "hello");
    trees.Put(1, "b", "other");
    struct Case {
        const char* label;
        std::string manifest;
        int exitCode;
        std::string out;
        std::vector<std::string> errParts;
    };
    const std::string sha512Hello =
        "9b71d224bd62f3785d96d46ad3ea3d73319bfbc2890caadae2dff72519673ca72323c3d99ba5c11d7c7acc6e14"
        "b8c5da0c4663475c2e5c3adef46f73bcdec043";
    const std::vector<Case> cases = {
        {"sha512 list",
         sha512Hello + "  a\n" + std::string(128, '0') + "  b\n",
         1,
         "<>\tb\n",
         {"Zeit nicht geprüft: 1 Dateien"}},
        {"md5 tags",
         "MD5 (a) = 5d41402abc4b2a76b9719d911017c592\n",
         1,
         "2\tb\n",
         {"Zeit nicht geprüft: 1 Dateien"}},
        {"mtree without digests",
         "#mtree\n./a type=file size=5 time=1500000000.0\n./b type=file size=5 time=1500000001.0\n",
         1,
         "2<1D\tb\n",
         {"Inhalt nicht geprüft: 2 Dateien"}},
    };
    for (const Case& c : cases) {
        WriteFile(trees.Path("m"), c.manifest);
        const ProcessResult run = trees.Run({"--sort", trees.Path("m"), trees.Dir1()});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.label << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.label;
        for (const std::string& part : c.errParts) {
            EXPECT_NE(run.err.find(part), std::string::npos) << c.label << "\n" << run.err;
        }
    }
    // A pair whose content went unchecked has no second spelling: the mark of the one is not
    // taken for the other.
    const ProcessResult json = trees.Run({"--json", "--all", trees.Path("m"), trees.Dir1()});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    EXPECT_EQ(json.out.find("name2"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"name\":\"a\""), std::string::npos) << json.out;
}

// A checksum list knows no sizes: a file only there has none, never a made-up one.
TEST(ManifestComparing, NoSizeWhereTheListHasNone) {
    CliTrees trees;
    WriteFile(trees.Path("m"), "MD5 (only) = 5d41402abc4b2a76b9719d911017c592\n");
    const ProcessResult run = trees.Run({"--quiet", "--json", trees.Path("m"), trees.Dir2()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.out.find("\"name\":\"only\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"size1\":null"), std::string::npos) << run.out;
}

// A manifest is only read: no copy into it, none out of it.
TEST(ManifestComparing, CopyRefused) {
    CliTrees trees;
    trees.Put(1, "a", "a");
    WriteFile(trees.Path("m"), "#mtree\n./b type=file size=1\n");
    const ProcessResult into = trees.Run({"--copy", "1", trees.Dir1(), trees.Path("m")});
    EXPECT_EQ(into.exitCode, 2);
    EXPECT_NE(into.err.find("Ein Manifest kann nur gelesen werden"), std::string::npos) << into.err;
    const ProcessResult from = trees.Run({"--copy", "1", trees.Path("m"), trees.Dir2()});
    EXPECT_EQ(from.exitCode, 2);
    EXPECT_NE(from.err.find("nur in einem Manifest"), std::string::npos) << from.err;
    EXPECT_FALSE(Exists(trees.Path(2, "b")));
    EXPECT_EQ(ReadFile(trees.Path("m")), "#mtree\n./b type=file size=1\n");
}

}  // namespace
}  // namespace dolvanik::test

namespace dolvanik::test {
namespace {

// A tree on another machine: a stand-in for ssh runs the far end here through a shell, as sshd
// would there. Its manifest is hashed by the far end and is that of the same tree read here; a
// manifest compared with the far tree finds what changed there.
TEST(ManifestRemote, WrittenByTheFarEndAndComparedWithIt) {
    CliTrees trees;
    const std::string rsh = trees.Path("rsh");
    WriteFile(rsh,
              "#!/bin/sh\n"
              "while [ $# -gt 0 ] && [ \"$1\" != \"--\" ]; do shift; done\n"
              "shift 2\n"
              "eval \"exec $*\"\n");
    Chmod(rsh, 0755);
    trees.Put(1, "a", "hello");
    trees.Put(1, "sub/line\nfeed", "x");
    trees.Put(1, "sub/big", std::string(3 << 20, 'b'));
    const std::string far = "testhost:" + trees.Dir1();
    const std::vector<std::string> connect = {"--quiet", "--rsh", rsh, "--remote-program",
                                              DOLVANIK_CLI_PATH};
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), connect.begin(), connect.end());
        return trees.Run(args);
    };
    const ProcessResult there = run({"--manifest", far, "--output", trees.Path("far.mtree")});
    ASSERT_EQ(there.exitCode, 0) << there.err;
    const ProcessResult here = trees.Run({"--quiet", "--manifest", trees.Dir1()});
    ASSERT_EQ(here.exitCode, 0) << here.err;
    EXPECT_EQ(ReadFile(trees.Path("far.mtree")), here.out);

    EXPECT_EQ(run({trees.Path("far.mtree"), far}).exitCode, 0);
    trees.Put(1, "sub/big", std::string(3 << 20, 'c'));
    const ProcessResult changed = run({"--sort", far, trees.Path("far.mtree")});
    EXPECT_EQ(changed.exitCode, 1) << changed.err;
    EXPECT_EQ(changed.out, "<>\tsub/big\n");
}

}  // namespace
}  // namespace dolvanik::test
