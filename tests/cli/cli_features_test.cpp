// The terminal's exclusions, time tolerance and copy or move, run through the built program.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_fixture.h"
#include "tests/support/full_file_system.h"

namespace dolvanik::test {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A project tree with a repository, build output and object files on both sides.
void PutProject(CliTrees& trees) {
    for (int side = 1; side <= 2; ++side) {
        trees.Put(side, "src/main.c", "int main;");
        trees.Put(side, "src/main.o", side == 1 ? "o1" : "o22");
        trees.Put(side, ".git/HEAD", side == 1 ? "ref: a" : "ref: bb");
        trees.Put(side, "build/out", side == 1 ? "1" : "22");
    }
    trees.Put(2, "lib/only2.o", "z");
}

TEST(CliExclusions, OptionsFileAndSetting) {
    CliTrees trees;
    PutProject(trees);
    const ProcessResult all = trees.Run({"--quiet", "--sort", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.out, "<>\t.git/HEAD\n<>\tbuild/out\n2\tlib/only2.o\n<>\tsrc/main.o\n");

    const ProcessResult options = trees.Run(
        {"--exclude", ".git/", "--exclude=*.o", "--exclude", "/build", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(options.exitCode, 0) << options.out << options.err;
    EXPECT_EQ(options.out, "");

    WriteFile(trees.Path("ignore"), "# what the build makes\n*.o\r\n\nbuild/\n");
    trees.SetProfile("[Parameter]\nAusschliessen=.git/\n");
    const ProcessResult file =
        trees.Run({"--exclude-from", trees.Path("ignore"), trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(file.exitCode, 0) << file.out << file.err;
    // The summary counts only what was compared.
    EXPECT_NE(file.err.find("=             1"), std::string::npos) << file.err;
}

struct PatternFault {
    const char* label;
    std::vector<std::string> args;  // before the directories
    const char* profile;
    const char* errorPart;
};

class CliExclusionFaults : public ::testing::TestWithParam<PatternFault> {};

// A pattern that is not valid stops the program before anything is read, as a usage error does.
TEST_P(CliExclusionFaults, ExitTwoWithAMessage) {
    const PatternFault& c = GetParam();
    CliTrees trees;
    trees.Put(1, "a", "a");
    trees.SetProfile(c.profile);
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
        if (arg == "MISSING") arg = trees.Path("no-such-file");
    }
    args.push_back(trees.Dir1());
    args.push_back(trees.Dir2());
    std::string errorPart = c.errorPart;
    if (const size_t at = errorPart.find("CONFIG"); at != std::string::npos) {
        errorPart.replace(at, 6, trees.ConfigDir());
    }
    const ProcessResult r = trees.Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(errorPart), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Datei ist nur"), std::string::npos) << "no run: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliExclusionFaults,
    ::testing::Values(
        PatternFault{"option",
                     {"--exclude", "*.[ch"},
                     "",
                     "Muster zum Ausschließen '*.[ch' ist ungültig: zu \"[\" fehlt"},
        PatternFault{
            "setting", {}, "[Parameter]\nAusschliessen=*.o; foo\\\n", "'foo\\' ist ungültig"},
        // The setting's pattern is told as the setting's, with the file it is in, before a
        // pattern of the command line.
        PatternFault{"setting_names_the_file",
                     {"--exclude", "[x"},
                     "[Parameter]\nAusschliessen=[y\n",
                     "dolvanik-cli: Einstellung \"Ausschliessen\" in der Einstellungsdatei "
                     "'CONFIGdolvanik.INI': Das Muster zum Ausschließen '[y' ist ungültig"},
        PatternFault{"negation", {"--exclude", "!x"}, "", "Ausnahme"},
        PatternFault{"unreadable_file", {"--exclude-from", "MISSING"}, "", "no-such-file"}),
    [](const auto& info) { return std::string(info.param.label); });

// A file of patterns is read only when it is a regular file of at most 64 MB: a device, a fifo
// or a directory is never read (an endless one would fill the memory, a fifo would wait for
// ever), and a list that cannot be read whole stops the program.
struct PatternFileFault {
    const char* label;
    const char* file;  // FIFO, DIR and BIG are made by the test
    const char* errorPart;
};

class CliPatternFileFaults : public ::testing::TestWithParam<PatternFileFault> {};

TEST_P(CliPatternFileFaults, ExitTwoNamingTheFile) {
    const PatternFileFault& c = GetParam();
    CliTrees trees;
    trees.Put(1, "a", "a");
    std::string file = c.file;
    if (file == "FIFO") {
        file = trees.Path("fifo");
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else if (file == "DIR") {
        file = trees.Dir1();
    } else if (file == "BIG") {
        file = trees.Path("big");
        WriteFile(file, "*.o\n");
        ASSERT_EQ(::truncate(file.c_str(), (off_t{64} << 20) + 1), 0);  // sparse: no disk taken
    }
    // Killed when it takes long: without a limit, a wrong program would read for ever.
    const char* const timeout = "/usr/bin/timeout";
    if (::access(timeout, X_OK) != 0) GTEST_SKIP() << timeout << " is missing";
    const ProcessResult r = RunProcess({timeout, "-s", "KILL", "20", DOLVANIK_CLI_PATH,
                                        "--exclude-from", file, trees.Dir1(), trees.Dir2()},
                                       trees.Environment());
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("dolvanik-cli: cannot read '" + file + "': " + c.errorPart),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Datei ist nur"), std::string::npos) << "no run: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliPatternFileFaults,
    ::testing::Values(PatternFileFault{"endless_device", "/dev/zero", "not a regular file"},
                      PatternFileFault{"random_device", "/dev/urandom", "not a regular file"},
                      PatternFileFault{"fifo_without_writer", "FIFO", "not a regular file"},
                      PatternFileFault{"directory", "DIR", "not a regular file"},
                      PatternFileFault{"above_64_mb", "BIG", "larger than 64 MB"},
                      // A regular file whose read fails at once (nothing is mapped at 0).
                      PatternFileFault{"read_error", "/proc/self/mem", "Input/output error"}),
    [](const auto& info) { return std::string(info.param.label); });

// A list the user may not read: the system's reason, not a run without the patterns.
TEST(CliExclusions, PatternFileTheUserMayNotRead) {
    CliTrees trees;
    trees.PutBoth("a.o", "a");
    if (AsUnprivilegedUser({"x"}).empty()) {
        GTEST_SKIP() << "running as root and setpriv is missing: no way to run as a user "
                        "without rights";
    }
    const std::string program = trees.Path("bin/dolvanik-cli");
    WriteFile(program, ReadFile(DOLVANIK_CLI_PATH));
    Chmod(program, 0755);
    const std::string file = trees.Path("ignore");
    WriteFile(file, "*.o\n");
    Chmod(file, 0);
    const ProcessResult r = RunProcess(
        AsUnprivilegedUser({program, "--exclude-from", file, trees.Dir1(), trees.Dir2()}),
        trees.Environment());
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("cannot read '" + file + "': Permission denied"), std::string::npos)
        << r.err;
}

// An excluded directory is not read at all: one the user may not read causes no failure, while
// the same run without the pattern reports it.
TEST(CliExclusions, UnreadableExcludedDirectoryIsNotOpened) {
    CliTrees trees;
    trees.PutBoth("a.txt", "a");
    trees.Put(2, "locked/inside", "x");
    if (AsUnprivilegedUser({"x"}).empty()) {
        GTEST_SKIP() << "running as root and setpriv is missing: no way to run as a user "
                        "without rights";
    }
    // A copy of the program where the unprivileged user may run it.
    const std::string program = trees.Path("bin/dolvanik-cli");
    WriteFile(program, ReadFile(DOLVANIK_CLI_PATH));
    Chmod(program, 0755);
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), program);
        args.push_back(trees.Dir1());
        args.push_back(trees.Dir2());
        return RunProcess(AsUnprivilegedUser(args), trees.Environment());
    };
    Chmod(trees.Path(2, "locked"), 0);
    const ProcessResult plain = run({});
    const ProcessResult excluded = run({"--exclude", "locked/"});
    Chmod(trees.Path(2, "locked"), 0755);
    if (plain.err.find("locked") == std::string::npos) {
        GTEST_SKIP() << "the unprivileged user does not see the locked directory as such: "
                     << plain.err;
    }
    EXPECT_EQ(plain.exitCode, 2);
    EXPECT_EQ(excluded.exitCode, 0) << excluded.err;
    EXPECT_EQ(excluded.err.find("locked"), std::string::npos) << excluded.err;
}

// A copy on a FAT drive: times in steps of two seconds, and an hour off after the clocks changed.
TEST(CliTimeTolerance, FatCopyComparesEqual) {
    CliTrees trees;
    trees.Put(1, "odd", "x", kCliFixtureTime + 1);
    trees.Put(2, "odd", "x", kCliFixtureTime + 2);
    trees.Put(1, "summer", "x", kCliFixtureTime);
    trees.Put(2, "summer", "x", kCliFixtureTime + 3600);
    EXPECT_EQ(trees.Run({"--sort", trees.Dir1(), trees.Dir2()}).out, "1<2D\todd\n1<2D\tsummer\n");
    const ProcessResult tolerant = trees.Run({"--time-tolerance", "2", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(tolerant.exitCode, 1);
    EXPECT_EQ(tolerant.out, "1<2D\tsummer\n");
    const ProcessResult dst =
        trees.Run({"--time-tolerance=2", "--ignore-dst", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(dst.exitCode, 0) << dst.out;
    EXPECT_EQ(dst.out, "");
    // The same from the profile.
    trees.SetProfile("[Parameter]\nZeittoleranz=2\nSommerzeit=1\n");
    EXPECT_EQ(trees.Run({trees.Dir1(), trees.Dir2()}).exitCode, 0);
}

// Only the times differ: equal for the exit status, not listed, but still in --all and the CSV.
TEST(CliTimeTolerance, ContentOnly) {
    CliTrees trees;
    trees.Put(1, "older", "x", kCliFixtureTime - 5);
    trees.Put(2, "older", "x");
    trees.Put(1, "newer", "x", kCliFixtureTime + 5);
    trees.Put(2, "newer", "x");
    const ProcessResult r = trees.Run({"--content-only", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    const ProcessResult all = trees.Run({"--content-only", "--all", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(Lines(all.out).size(), 2u) << all.out;
    const ProcessResult csv = trees.Run({"--content-only", "--csv=-", trees.Dir1(), trees.Dir2()});
    EXPECT_NE(csv.out.find("1<2D"), std::string::npos) << csv.out;
    // A real difference still counts.
    trees.Put(2, "newer", "y");
    EXPECT_EQ(trees.Run({"--content-only", trees.Dir1(), trees.Dir2()}).exitCode, 1);
}

TEST(CliTransfer, CopyThenTheTreesAgree) {
    CliTrees trees;
    trees.PutBoth("same", "s");
    trees.Put(1, "new/deep/file", "n");
    trees.Put(1, "changed", "new text");
    trees.Put(2, "changed", "old");
    trees.Put(2, "extra", "e");
    const std::string log = trees.Path("copy.log");
    const ProcessResult r =
        trees.Run({"--copy", "1,<>", "--log", log, "--sort", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "kopiert\tchanged\nkopiert\tnew/deep/file\n"
              "Dateien erfolgreich kopiert = 2. (Fehler = 0)\n");
    EXPECT_EQ(ReadFile(trees.Path(2, "new/deep/file")), "n");
    EXPECT_EQ(ReadFile(trees.Path(2, "changed")), "new text");
    const std::string logText = ReadFile(log);
    EXPECT_NE(logText.find("Kopiere Datei von: " + trees.Path(1, "changed") + " nach " +
                           trees.Path(2, "changed") + "\r\n"),
              std::string::npos)
        << logText;
    EXPECT_NE(logText.find("Bilde neues Verzeichnis: " + trees.Path(2, "new/")), std::string::npos)
        << logText;

    const ProcessResult again = trees.Run({"--all", "--sort", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(again.out, "=\tchanged\n2\textra\n=\tnew/deep/file\n=\tsame\n");
}

TEST(CliTransfer, DryRunTouchesNothing) {
    CliTrees trees;
    trees.Put(1, "a/new", "n");
    trees.Put(1, "changed", "1");
    trees.Put(2, "changed", "22");
    const std::string log = trees.Path("dry.log");
    for (const char* mode : {"--copy", "--move"}) {
        const ProcessResult r = trees.Run(
            {mode, "1,<>", "--dry-run", "--sort", "--log", log, trees.Dir1(), trees.Dir2()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, std::string(mode == std::string("--copy") ? "Kopieren" : "Verschieben") +
                             "\ta/new\n" +
                             (mode == std::string("--copy") ? "Kopieren" : "Verschieben") +
                             "\tchanged\n");
    }
    EXPECT_FALSE(Exists(trees.Path(2, "a")));
    EXPECT_EQ(ReadFile(trees.Path(2, "changed")), "22");
    EXPECT_TRUE(Exists(trees.Path(1, "a/new")));
    EXPECT_FALSE(Exists(log));
}

// A move never replaces a file: the changed one fails (exit 1) with the system's reason, the new
// one moves.
TEST(CliTransfer, MoveReportsEachFile) {
    CliTrees trees;
    trees.Put(1, "new", "n");
    trees.Put(1, "changed", "1");
    trees.Put(2, "changed", "22");
    const ProcessResult r = trees.Run({"--move", "<>,1", "--sort", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0],
              "Datei: " + trees.Path(1, "changed") +
                  " kann nicht verschoben werden. Fehlercode = 17 (File exists)\tchanged");
    EXPECT_EQ(lines[1], "verschoben\tnew");
    EXPECT_EQ(lines[2], "Dateien erfolgreich verschoben = 1. (Fehler = 1)");
    EXPECT_FALSE(Exists(trees.Path(1, "new")));
    EXPECT_EQ(ReadFile(trees.Path(2, "new")), "n");
    EXPECT_EQ(ReadFile(trees.Path(1, "changed")), "1");
    EXPECT_EQ(ReadFile(trees.Path(2, "changed")), "22");
}

// A moved link reads in directory 2 what it read in directory 1, so that the next comparison
// finds the file there: a relative link that would lead nowhere from directory 2 moves as a copy
// of its file.
TEST(CliTransfer, AMovedLinkReadsTheSameFileInDirectory2) {
    CliTrees trees;
    WriteFile(trees.Path("outside.txt"), "outside");
    MakeSymlink("../outside.txt", trees.Path(1, "rel.txt"));
    const std::string deeper = trees.Path("deeper/d2/");
    MakeDirs(deeper);
    const ProcessResult r = trees.Run({"--move", "1", trees.Dir1(), deeper});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Lines(r.out).front(), "verschoben\trel.txt");
    EXPECT_FALSE(Exists(trees.Path(1, "rel.txt")));
    EXPECT_EQ(ReadFile(trees.Path("outside.txt")), "outside");
    struct stat st;
    ASSERT_EQ(::lstat((deeper + "rel.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(deeper + "rel.txt"), "outside");
    const ProcessResult again = trees.Run({"--all", trees.Dir1(), deeper});
    EXPECT_EQ(again.out, "2\trel.txt\n");
}

TEST(CliTransfer, MoveAcrossFileSystems) {
    CliTrees trees;
    char pattern[] = "/dev/shm/dolvanik-cli-move-XXXXXX";
    struct stat shm, here;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(trees.Dir2().c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev || ::mkdtemp(pattern) == nullptr) {
        GTEST_SKIP() << "/dev/shm is missing or on the same file system as the temporary folder";
    }
    const std::string source = std::string(pattern) + "/";
    WriteFile(source + "sub/big", PatternContent(3 * 512000 + 7));
    const ProcessResult r = trees.Run({"--move", "1", source, trees.Dir2()});
    const bool sourceGone = !Exists(source + "sub/big");
    const std::string moved =
        Exists(trees.Path(2, "sub/big")) ? ReadFile(trees.Path(2, "sub/big")) : std::string();
    RemoveTree(source);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Lines(r.out).front(), "verschoben\tsub/big");
    EXPECT_TRUE(sourceGone);
    EXPECT_EQ(moved, PatternContent(3 * 512000 + 7));
}

TEST(CliTransfer, LogThatCannotBeOpenedStopsBeforeCopying) {
    CliTrees trees;
    trees.Put(1, "new", "n");
    const ProcessResult r =
        trees.Run({"--copy", "1", "--log", trees.Path("no/dir/x.log"), trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("no/dir/x.log"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(trees.Path(2, "new")));
}

// A log that fills the disk: the files are copied all the same, and the incomplete log is told
// once, with exit status 2.
TEST(CliTransfer, LogOnAFullDiskIsReportedOnceAndTheCopyGoesOn) {
    FullFileSystem full;
    if (full.Path().empty()) GTEST_SKIP() << full.Reason();
    CliTrees trees;
    for (const char* name : {"a", "b", "c"}) trees.Put(1, name, name);
    const std::string log = full.Path() + "copy.log";
    const ProcessResult r = trees.Run({"--copy", "1", "--log", log, trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    const std::string message =
        "dolvanik-cli: cannot write the log '" + log + "': No space left on device\n";
    ASSERT_GE(r.err.size(), message.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message);  // after the summary, once
    EXPECT_EQ(r.err.find("dolvanik-cli: cannot write the log"), r.err.size() - message.size())
        << r.err;
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_NE(r.out.find(std::string("kopiert\t") + name + "\n"), std::string::npos) << r.out;
        EXPECT_EQ(ReadFile(trees.Path(2, name)), name);
    }
}

struct TransferUsage {
    const char* label;
    std::vector<std::string> args;
    const char* errorPart;
};

class CliTransferUsage : public ::testing::TestWithParam<TransferUsage> {};

TEST_P(CliTransferUsage, ExitTwoWithAMessage) {
    const TransferUsage& c = GetParam();
    CliTrees trees;
    trees.Put(1, "new", "n");
    std::vector<std::string> args = c.args;
    args.push_back(trees.Dir1());
    args.push_back(trees.Dir2());
    const ProcessResult r = trees.Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(trees.Path(2, "new")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliTransferUsage,
    ::testing::Values(TransferUsage{"equal_flag", {"--copy", "1,="}, "not '='"},
                      TransferUsage{"only_dir2_flag", {"--copy", "2"}, "not '2'"},
                      TransferUsage{"empty_flag", {"--copy", "1,"}, "not ''"},
                      TransferUsage{"copy_and_move", {"--copy", "1", "--move", "1"}, "together"},
                      TransferUsage{"dry_run_alone", {"--dry-run"}, "--dry-run needs --copy"},
                      TransferUsage{"log_alone", {"--log", "x"}, "--log needs --copy"},
                      TransferUsage{"with_json", {"--copy", "1", "--json"}, "--json cannot"},
                      TransferUsage{"csv_to_stdout", {"--copy", "1", "--csv=-"}, "--csv=-"},
                      TransferUsage{"tolerance_too_big", {"--time-tolerance", "86401"}, "86401"},
                      TransferUsage{"tolerance_negative", {"--time-tolerance", "-1"}, "'-1'"},
                      TransferUsage{"tolerance_text", {"--time-tolerance", "2s"}, "'2s'"}),
    [](const auto& info) { return std::string(info.param.label); });

// Every new option is in the usage text.
TEST(CliFeatures, HelpNamesTheOptions) {
    CliTrees trees;
    const ProcessResult help = trees.Run({"--help"});
    for (const char* option :
         {"--exclude PATTERN", "--exclude-from FILE", "--time-tolerance", "--ignore-dst",
          "--content-only", "--copy FLAGS", "--move FLAGS", "--dry-run", "--log FILE"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace dolvanik::test
