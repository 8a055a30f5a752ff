// The terminal front end on trees with faults: directories and files the user may not read,
// odd names and files larger than 4 GiB.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "cli/record_output.h"
#include "cli_fixture.h"

namespace dolvanik::test {
namespace {

// Runs dolvanik-cli as a user without rights to what the test locked (as root every file can
// be read, so the run is handed to "nobody"). The program is copied beside the trees first: the
// build directory may lie where other users cannot reach it.
ProcessResult RunUnprivileged(const CliTrees& trees, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {trees.Path("bin/dolvanik-cli")};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(AsUnprivilegedUser(argv), trees.Environment());
}

// Why the unprivileged runs cannot be made here, or the empty text when they can.
std::string PrepareUnprivileged(const CliTrees& trees) {
    if (AsUnprivilegedUser({"x"}).empty()) {
        return "running as root and setpriv is missing: no way to run as a user without rights";
    }
    const std::string copy = trees.Path("bin/dolvanik-cli");
    WriteFile(copy, ReadFile(DOLVANIK_CLI_PATH));
    Chmod(copy, 0755);
    // A run on the two trees as they are before the test locks anything.
    const ProcessResult probe = RunUnprivileged(trees, {"--quiet", trees.Dir1(), trees.Dir2()});
    if (probe.exitCode != 0 && probe.exitCode != 1) {
        return "the unprivileged user cannot run the program on " + trees.Path("") + ": " +
               probe.err;
    }
    return std::string();
}

#define SKIP_WITHOUT_UNPRIVILEGED_USER(trees)                               \
    if (std::string reason = PrepareUnprivileged(trees); !reason.empty()) { \
        GTEST_SKIP() << reason;                                             \
    }

// A directory that cannot be listed counts as empty; each one is named on standard error and
// the exit status is 2, so that a script never takes an unread tree for an equal one.
TEST(CliUnprivileged, UnlistableDirectoriesAreReported) {
    CliTrees trees;
    SKIP_WITHOUT_UNPRIVILEGED_USER(trees);
    trees.PutBoth("ok.txt", "ok");
    trees.Put(1, "locked/a.txt", "a");
    trees.Put(2, "locked/a.txt", "a");
    trees.Put(2, "locked2/deeper/b.txt", "b");
    Chmod(trees.Path(1, "locked"), 0);
    Chmod(trees.Path(2, "locked"), 0);
    Chmod(trees.Path(2, "locked2"), 0311);  // may be entered, not listed
    ProcessResult r = RunUnprivileged(trees, {"--all", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "=\tok.txt\n");
    const std::vector<std::string> unreadable = {
        "dolvanik-cli: cannot read directory '" + trees.Dir1() + "locked/': Permission denied",
        "dolvanik-cli: cannot read directory '" + trees.Dir2() + "locked/': Permission denied",
        "dolvanik-cli: cannot read directory '" + trees.Dir2() + "locked2/': Permission denied"};
    std::vector<std::string> errLines = Lines(r.err);
    ASSERT_EQ(errLines.size(), 9u) << r.err;  // three directories, then the summary
    // Directory 1 is read first; directory 2's two in the file system's order.
    EXPECT_EQ(errLines[0], unreadable[0]);
    std::vector<std::string> fromDir2(errLines.begin() + 1, errLines.begin() + 3);
    std::sort(fromDir2.begin(), fromDir2.end());
    EXPECT_EQ(fromDir2, std::vector<std::string>(unreadable.begin() + 1, unreadable.end()));

    // All of directory 2 unlistable: every file of directory 1 is "1", and the status says
    // that something was not read.
    Chmod(trees.Dir2(), 0311);
    r = RunUnprivileged(trees, {trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "1\tok.txt\n");
    errLines = Lines(r.err);
    ASSERT_EQ(errLines.size(), 8u) << r.err;
    EXPECT_EQ(errLines[1],
              "dolvanik-cli: cannot read directory '" + trees.Dir2() + "': Permission denied");
    Chmod(trees.Dir2(), 0755);
}

// The summary's line for "<>" and the one under it for the pairs that could not be read.
std::string UnequalSummary(int unequal, int unreadable) {
    std::string text =
        "<>   " + std::string(9, ' ') + std::to_string(unequal) + "  Dateien sind ungleich\n";
    if (unreadable > 0) {
        text += std::string(17, ' ') + "davon nicht lesbar: " + std::to_string(unreadable) + "\n";
    }
    return text;
}

// A file that cannot be read: each algorithm's text on standard error; the pair is "<>", since
// its content is not known to be equal, and the summary counts it as not readable; the exit
// status 2 says that not everything was read.
TEST(CliUnprivileged, UnreadableFileIsReportedAndUnequal) {
    CliTrees trees;
    SKIP_WITHOUT_UNPRIVILEGED_USER(trees);
    trees.PutBoth("secret.txt", "secret");
    trees.PutBoth("open.txt", "open");
    Chmod(trees.Path(1, "secret.txt"), 0);
    const std::string path1 = trees.Path(1, "secret.txt");
    const std::string path2 = trees.Path(2, "secret.txt");
    const struct {
        const char* algorithm;
        std::string message;
    } cases[] = {
        {"0", "Fehler beim Lesen der Dateien:\n" + path1 + "\n" + path2 +
                  "\n\nPermission denied\nFehlercode = 13\n"},
        {"1", "Datei: '" + path1 + "' kann nicht geöffnet werden.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.algorithm);
        const ProcessResult r =
            RunUnprivileged(trees, {"--algorithm", c.algorithm, trees.Dir1(), trees.Dir2()});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.out, "<>\tsecret.txt\n");
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(UnequalSummary(1, 1)), std::string::npos) << r.err;
        EXPECT_EQ(Lines(r.err).size(), Lines(c.message).size() + 7) << r.err;
    }
}

// A pair that is no pair of regular files when it is compared (here an empty file against a
// fifo, the same size for the scan): "<>" in every output, its failure in the JSON record, and a
// copy of the "<>" files brings it over. The records that were read stay as they always were.
TEST(Cli, PairThatCannotBeReadIsUnequalEverywhere) {
    CliTrees trees;
    trees.PutBoth("same.txt", "same");
    trees.Put(1, "pipe", "");
    MakeFifo(trees.Path(2, "pipe"));
    SetMtime(trees.Path(2, "pipe"), kCliFixtureTime);
    const std::string failure = "Fehler beim Lesen der Datei:\n" + trees.Path(2, "pipe") +
                                "\n\nSie ist keine reguläre Datei und wird nicht verglichen.\n";

    ProcessResult r = trees.Run({trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "<>\tpipe\n");
    EXPECT_EQ(r.err.rfind(failure, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(UnequalSummary(1, 1)), std::string::npos) << r.err;

    r = trees.Run({"--json", "--all", "--sort", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    bool escaped = true;
    EXPECT_EQ(r.out,
              "{\"flag\":\"<>\",\"name\":\"pipe\",\"size1\":0,\"time1\":1500000000,\"size2\":0,"
              "\"time2\":1500000000,\"error\":" +
                  cli::JsonName(failure, &escaped) +
                  "}\n"
                  "{\"flag\":\"=\",\"name\":\"same.txt\",\"size1\":4,\"time1\":1500000000,"
                  "\"size2\":4,\"time2\":1500000000}\n");
    EXPECT_FALSE(escaped);

    r = trees.Run({"--csv", "-", trees.Dir1(), trees.Dir2()});
    EXPECT_NE(r.out.find("\r\n<>;pipe;0;14.07.17  02:40:00;0;14.07.17  02:40:00\r\n"),
              std::string::npos)
        << r.out;

    r = trees.Run({"--copy", "<>", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 2) << r.err;  // the copy succeeded, the comparison did not read it
    EXPECT_NE(r.out.find("kopiert\tpipe\n"), std::string::npos) << r.out;
    struct stat st {};
    ASSERT_EQ(::stat(trees.Path(2, "pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    r = trees.Run({trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("davon nicht lesbar"), std::string::npos) << r.err;
}

// A line feed in a name cannot make a line of its own among the messages on standard error, nor a
// carriage return hide one, whether standard error is a terminal or a file.
TEST(CliUnprivileged, NamesInMessagesCannotForgeLines) {
    CliTrees trees;
    SKIP_WITHOUT_UNPRIVILEGED_USER(trees);
    const std::string file =
        "x\nDatei: 'forged' kann nicht ge\xc3\xb6"
        "ffnet werden.\r";
    trees.PutBoth(file, "secret");
    Chmod(trees.Path(1, file), 0);
    trees.Put(1, "dir\nforged/a.txt", "a");
    Chmod(trees.Path(1, "dir\nforged"), 0);
    for (const char* algorithm : {"0", "1"}) {
        SCOPED_TRACE(algorithm);
        const ProcessResult r =
            RunUnprivileged(trees, {"--algorithm", algorithm, trees.Dir1(), trees.Dir2()});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        for (const std::string& line : Lines(r.err)) {
            EXPECT_NE(line.rfind("Datei: 'forged'", 0), 0u) << r.err;
            EXPECT_NE(line.rfind("forged", 0), 0u) << r.err;
        }
        EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(trees.Dir1() + "x\\x0aDatei: 'forged' kann nicht ge\xc3\xb6"
                                            "ffnet werden.\\x0d"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("cannot read directory '" + trees.Dir1() + "dir\\x0aforged/'"),
                  std::string::npos)
            << r.err;
    }
}

// Odd names come out byte for byte, on standard output and in the CSV file (there in quotes
// where a reader would split them).
TEST(Cli, OddNamesWrittenByteForByte) {
    CliTrees trees;
    const struct {
        std::string name;
        std::string csvField;
    } cases[] = {{"\xff\xfe.bin", "\xff\xfe.bin"},
                 {"a;b.txt", "\"a;b.txt\""},
                 {"line\nfeed", "\"line\nfeed\""},
                 {"  lead", "  lead"}};
    for (const auto& c : cases) {
        trees.Put(1, c.name, "1111");
        trees.Put(2, c.name, "1112");
    }
    const std::string csvPath = trees.Path("out.csv");
    const ProcessResult r = trees.Run({"--csv", csvPath, trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string csv = ReadFile(csvPath);
    for (const auto& c : cases) {
        EXPECT_NE(r.out.find("<>\t" + c.name + "\n"), std::string::npos) << c.name;
        EXPECT_NE(csv.find("\r\n<>;" + c.csvField + ";4;"), std::string::npos) << c.name;
    }
}

// Sizes above 4 GiB in full, also when their low 32 bits agree (sparse files: nothing is read).
TEST(Cli, SizesAbove4GiB) {
    CliTrees trees;
    MakeSparseFile(trees.Path(1, "big.bin"), (int64_t{1} << 32) + 1, 'x');
    trees.Put(2, "big.bin", "x");
    const ProcessResult r = trees.Run({"--csv", "-", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("\r\n<>;big.bin;4294967297;"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(";1;14.07.17  02:40:00\r\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace dolvanik::test
