// The terminal front end on small trees: output lines, the CSV file, exit statuses, options and
// settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cli_fixture.h"

namespace dolvanik::test {
namespace {

using namespace std::string_literals;

// Directory 1 and 2: one equal file, one that differs in content, one only on each side, and
// a pair whose source copy is older.
void MakeMixedTrees(CliTrees& trees) {
    trees.PutBoth("same.txt", "same");
    trees.Put(1, "changed.txt", "one");
    trees.Put(2, "changed.txt", "two");
    trees.Put(1, "only1.txt", "1");
    trees.Put(2, "only2.txt", "2");
    trees.Put(1, "older.txt", "old", kCliFixtureTime - 60);
    trees.Put(2, "older.txt", "old");
}

// The records in scan order: directory 1's names as listed, then those only directory 2 has.
std::vector<std::string> ScanOrder(const CliTrees& trees) {
    std::vector<std::string> names = ListNames(trees.Dir1());
    for (const std::string& name : ListNames(trees.Dir2())) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

const std::map<std::string, std::string> kMixedFlags = {{"same.txt", "="},
                                                        {"changed.txt", "<>"},
                                                        {"only1.txt", "1"},
                                                        {"only2.txt", "2"},
                                                        {"older.txt", "1<2D"}};

// The six summary lines: code, count and description, in the summary's order.
void ExpectSummary(const std::string& err, const std::array<int, 6>& counts) {
    const char* codes[] = {"=", "1<2D", "2<1D", "<>", "1", "2"};
    const char* descriptions[] = {"Dateien sind gleich, auch im Datum",
                                  "Dateien sind gleich, Datei im Quellverzeichnis ist älter",
                                  "Dateien sind gleich, Datei im Quellverzeichnis ist jünger",
                                  "Dateien sind ungleich",
                                  "Datei ist nur im Quellverzeichnis (Verzeichnis 1)",
                                  "Datei ist nur im Zielverzeichnis (Verzeichnis 2)"};
    std::vector<std::string> lines = Lines(err);
    ASSERT_GE(lines.size(), 6u) << err;
    lines.erase(lines.begin(), lines.end() - 6);
    for (size_t i = 0; i < 6; ++i) {
        std::istringstream in(lines[i]);
        std::string code;
        int count = -1;
        in >> code >> count;
        std::string description;
        std::getline(in >> std::ws, description);
        EXPECT_EQ(code, codes[i]) << lines[i];
        EXPECT_EQ(count, counts[i]) << lines[i];
        EXPECT_EQ(description, descriptions[i]) << lines[i];
    }
}

TEST(Cli, EqualTreesExitZero) {
    CliTrees trees;
    trees.PutBoth("a.txt", "alpha");
    trees.PutBoth("sub/b.txt", "beta");
    trees.PutBoth("empty", "");
    const ProcessResult r = trees.Run({"--quiet", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    ExpectSummary(r.err, {3, 0, 0, 0, 0, 0});
    EXPECT_EQ(Lines(r.err).size(), 6u) << r.err;
}

TEST(Cli, EmptyTreesExitZero) {
    CliTrees trees;
    const ProcessResult r = trees.Run({trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    ExpectSummary(r.err, {0, 0, 0, 0, 0, 0});
}

TEST(Cli, DifferencesListedInScanOrder) {
    CliTrees trees;
    MakeMixedTrees(trees);
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        std::vector<std::string> args = {trees.Dir1(), trees.Dir2()};
        if (all) args.insert(args.begin(), "--all");
        const ProcessResult r = trees.Run(args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        std::string expected;
        for (const std::string& name : ScanOrder(trees)) {
            const std::string& flag = kMixedFlags.at(name);
            if (flag != "=" || all) expected += flag + "\t" + name + "\n";
        }
        EXPECT_EQ(r.out, expected);
        ExpectSummary(r.err, {1, 1, 0, 1, 1, 1});
    }
}

TEST(Cli, CsvFileAndCsvOnStandardOutput) {
    CliTrees trees;
    MakeMixedTrees(trees);
    const std::string csvPath = trees.Path("result.csv");
    WriteFile(csvPath, std::string(10000, 'x'));  // replaced, not appended to
    const ProcessResult toFile = trees.Run({"--csv", csvPath, trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(toFile.exitCode, 1) << toFile.err;
    const ProcessResult toStdout = trees.Run({"--csv", "-", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(toStdout.exitCode, 1) << toStdout.err;

    const std::string csv = ReadFile(csvPath);
    EXPECT_EQ(toStdout.out, csv);
    std::vector<std::string> lines;
    for (size_t start = 0; start < csv.size();) {
        size_t end = csv.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(csv.substr(start, end - start));
        start = end + 2;
    }
    const std::vector<std::string> order = ScanOrder(trees);
    ASSERT_EQ(lines.size(), order.size() + 1);
    EXPECT_EQ(lines[0], "Kennzeichen;Dateiname;Größe 1;Datum 1;Größe 2;Datum 2");
    for (size_t i = 0; i < order.size(); ++i) {
        const std::string& name = order[i];
        const std::string& flag = kMixedFlags.at(name);
        const std::string line = lines[i + 1];
        EXPECT_EQ(line.rfind(flag + ";" + name + ";", 0), 0u) << line;
        EXPECT_NE(line.back(), ';') << line;
        const size_t fields = std::count(line.begin(), line.end(), ';') + 1;
        EXPECT_EQ(fields, flag == "1" ? 4u : 6u) << line;
        if (flag == "2") {
            EXPECT_NE(line.find(";;;"), std::string::npos) << line;
        }
    }
    EXPECT_NE(csv.find("=;same.txt;4;14.07.17  02:40:00;4;14.07.17  02:40:00\r\n"),
              std::string::npos)
        << csv;
}

// The options that choose which subdirectories are read.
TEST(Cli, SubdirectoryOptions) {
    CliTrees trees;
    trees.PutBoth("a.txt", "a");
    trees.Put(1, "Sub/b.txt", "b");
    trees.Put(2, "SUB/b.txt", "b");
    trees.Put(1, "Only1/c.txt", "c");
    trees.Put(2, "Only2/d.txt", "d");
    const struct {
        std::vector<std::string> options;
        std::set<std::string> lines;
    } cases[] = {
        {{}, {"=\ta.txt", "=\tSub/b.txt", "1\tOnly1/c.txt", "2\tOnly2/d.txt"}},
        {{"--no-subdirs"}, {"=\ta.txt"}},
        {{"--only-dir1-subdirs"}, {"=\ta.txt", "=\tSub/b.txt", "1\tOnly1/c.txt"}},
        // The second option turns subdirectories on again.
        {{"--no-subdirs", "--only-dir1-subdirs"}, {"=\ta.txt", "=\tSub/b.txt", "1\tOnly1/c.txt"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.begin(), "--all");
        args.push_back(trees.Dir1());
        args.push_back(trees.Dir2());
        const ProcessResult r = trees.Run(args);
        const std::vector<std::string> lines = Lines(r.out);
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), c.lines) << r.out;
    }
}

// A tree whose directories hold names that differ only in letter case, compared with itself and
// with a copy of itself, is equal throughout.
TEST(Cli, TreeWithCaseTwinsAgainstItselfExitsZero) {
    CliTrees trees;
    for (int side : {1, 2}) {
        trees.Put(side, "a.txt", "lower");
        trees.Put(side, "A.txt", "UPPER, longer");
        trees.Put(side, "netfilter/xt_MARK.h", "target");
        trees.Put(side, "netfilter/xt_mark.h", "match, longer");
        trees.Put(side, "Sub/in.txt", "in Sub");
        trees.Put(side, "sub/in.txt", "in sub, longer");
    }
    for (const std::string& dir2 : {trees.Dir1(), trees.Dir2()}) {
        const ProcessResult r = trees.Run({"--quiet", trees.Dir1(), dir2});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        ExpectSummary(r.err, {6, 0, 0, 0, 0, 0});
    }
}

// Directories are taken as given, with the missing "/" added: names stay relative.
TEST(Cli, DirectoriesWithoutTrailingSlash) {
    CliTrees trees;
    trees.Put(1, "x/y.txt", "y");
    std::string dir1 = trees.Dir1();
    dir1.pop_back();
    std::string dir2 = trees.Dir2();
    dir2.pop_back();
    const ProcessResult r = trees.Run({dir1, dir2});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "1\tx/y.txt\n");
}

struct UsageCase {
    const char* label;
    std::vector<std::string> args;  // "D1", "D2" stand for the fixture's directories
    const char* errorPart;
};

class CliUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, ExitTwoWithAMessage) {
    const UsageCase& c = GetParam();
    CliTrees trees;
    trees.Put(1, "file", "x");
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        args.push_back(a == "D1"      ? trees.Dir1()
                       : a == "D2"    ? trees.Dir2()
                       : a == "FILE"  ? trees.Path(1, "file")
                       : a == "NODIR" ? trees.Path("nowhere")
                                      : a);
    }
    const ProcessResult r = trees.Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliUsage,
    ::testing::Values(
        UsageCase{"no_arguments", {}, "two directories"},
        UsageCase{"one_directory", {"D1"}, "two directories"},
        UsageCase{"three_directories", {"D1", "D2", "D2"}, "two directories"},
        UsageCase{"unknown_option", {"--fast", "D1", "D2"}, "--fast"},
        UsageCase{"bad_algorithm", {"--algorithm", "2", "D1", "D2"}, "'2'"},
        UsageCase{"algorithm_without_value", {"D1", "D2", "--algorithm"}, "--algorithm"},
        UsageCase{"csv_without_value", {"D1", "D2", "--csv"}, "--csv"},
        UsageCase{"missing_directory_1", {"NODIR", "D2"}, "nowhere"},
        UsageCase{"missing_directory_2", {"D1", "NODIR"}, "nowhere"},
        // A file where a directory stands is read as a manifest: this one is none.
        UsageCase{"file_as_directory_1", {"FILE", "D2"}, "ist kein Manifest"},
        UsageCase{"file_as_directory_2", {"D1", "FILE"}, "ist kein Manifest"},
        UsageCase{"manifest_of_a_file", {"--manifest", "FILE"}, "not a directory: "},
        // An unset variable in a script: never the root in its place.
        UsageCase{
            "empty_directory_1", {"--no-subdirs", "", "D2"}, "dolvanik-cli: empty directory name"},
        UsageCase{
            "empty_directory_2", {"--no-subdirs", "D1", ""}, "dolvanik-cli: empty directory name"},
        UsageCase{"move_from_an_empty_directory",
                  {"--no-subdirs", "--move", "1", "--dry-run", "", "D2"},
                  "dolvanik-cli: empty directory name"},
        UsageCase{"copy_into_an_empty_directory",
                  {"--no-subdirs", "--copy", "<>", "--dry-run", "--", "D1", ""},
                  "dolvanik-cli: empty directory name"},
        // The far end takes its tree from the protocol, never from the command line.
        UsageCase{"serve_with_directories", {"--serve", "D1", "D2"}, "--serve takes no"},
        UsageCase{"serve_with_an_option", {"--quiet", "--serve"}, "--serve takes no"}),
    [](const auto& info) { return std::string(info.param.label); });

// A CSV file that cannot be created: a message naming it, and exit status 2.
TEST(Cli, CsvThatCannotBeCreated) {
    CliTrees trees;
    const std::string csvPath = trees.Path("nowhere/x.csv");
    const ProcessResult r = trees.Run({"--csv", csvPath, trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(csvPath), std::string::npos) << r.err;
}

TEST(Cli, HelpAndVersion) {
    CliTrees trees;
    const ProcessResult help = trees.Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--only-dir1-subdirs"), std::string::npos);
    const ProcessResult version = trees.Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("dolvanik-cli ", 0), 0u);
}

// The attribute switches come from the profile; the log of the window is never touched.
TEST(Cli, SettingsFromTheProfile) {
    CliTrees trees;
    trees.Put(1, "plain.txt", "p");
    trees.Put(1, ".hidden", "h");
    const std::string logPath = trees.Path("window.log");
    WriteFile(logPath, "the window's log\r\n");
    trees.SetProfile("[Parameter]\nLogdatei=" + logPath +
                     "\nNormal=0\nArchiv=0\nRDOnly=0\nHidden=1\n");
    const ProcessResult r = trees.Run({trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "1\t.hidden\n");
    EXPECT_EQ(ReadFile(logPath), "the window's log\r\n");
    // A profile of junk reads as the defaults.
    trees.SetProfile("\x00\xff\n[Parameter\n=\n"s);
    const ProcessResult junk = trees.Run({"--all", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(Lines(junk.out).size(), 2u) << junk.out;
}

}  // namespace
}  // namespace dolvanik::test
