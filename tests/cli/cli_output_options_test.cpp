// The options that shape the terminal front end's output for scripts: "=" values, "--",
// NUL-terminated records, sorted records and JSON.
#include <gtest/gtest.h>

#include "cli/record_output.h"
#include "cli_fixture.h"

namespace dolvanik::test {
namespace {

using namespace std::string_literals;
// The "s" literals keep the embedded NULs, and the break before "1\tzeta" stops "\0" and "1" from
// reading as one octal escape; the records are in name order, each ending in NUL.
const std::string kNulRecords = "2\tbeta\0<>\tsub/alpha\0"s + "1\tzeta\0"s;

// Three differing records whose scan order is not their name order.
void MakeTrees(CliTrees& trees) {
    // zeta is only in 1; sub/alpha is in both, same size and time but other bytes, so "<>"; beta
    // is only in 2, with its own size and time.
    trees.Put(1, "zeta", "1");
    trees.Put(1, "sub/alpha", "11");
    trees.Put(2, "sub/alpha", "22");
    trees.Put(2, "beta", "1234", 1600000000);
}

// Every case runs on the same trees and expects exit status 1, because the trees differ; JSON
// gives null for the size and time of a missing side.
TEST(CliOutput, OptionsShapeTheRecords) {
    CliTrees trees;
    MakeTrees(trees);
    const struct {
        const char* label;
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {"sorted", {"--sort"}, "2\tbeta\n<>\tsub/alpha\n1\tzeta\n"},
        {"null_sorted", {"-z", "--sort"}, kNulRecords},
        {"null_long", {"--null", "--sort"}, kNulRecords},
        {"json_sorted",
         {"--json", "--sort"},
         "{\"flag\":\"2\",\"name\":\"beta\",\"size1\":null,\"time1\":null,\"size2\":4,"
         "\"time2\":1600000000}\n"
         "{\"flag\":\"<>\",\"name\":\"sub/alpha\",\"size1\":2,\"time1\":1500000000,\"size2\":2,"
         "\"time2\":1500000000}\n"
         "{\"flag\":\"1\",\"name\":\"zeta\",\"size1\":1,\"time1\":1500000000,\"size2\":null,"
         "\"time2\":null}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = c.options;
        args.push_back(trees.Dir1());
        args.push_back(trees.Dir2());
        const ProcessResult r = trees.Run(args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// A file of 1950 has a time like any other: whole seconds (a fraction dropped towards the earlier
// second), in JSON and in the CSV dates, and compared as a time.
TEST(CliOutput, TimesBefore1970) {
    CliTrees trees;
    constexpr int64_t k1950 = -618062400;  // 1 June 1950, 12:00:00 UTC
    trees.Put(1, "old.txt", "x");
    // The extra 700000000 nanoseconds are dropped towards the earlier second, so time1 stays
    // -618062400 and differs by one second from side 2: "1<2D".
    SetMtime(trees.Path(1, "old.txt"), k1950, 700000000);
    trees.Put(2, "old.txt", "x", k1950 + 1);
    // -2 is the second-but-last before 1970; it must compare equal and show as 31.12.69 23:59:58,
    // since every run has TZ=UTC.
    trees.Put(1, "edge.txt", "y", -2);
    trees.Put(2, "edge.txt", "y", -2);
    const ProcessResult json = trees.Run({"--all", "--sort", "--json", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    EXPECT_EQ(json.out,
              "{\"flag\":\"=\",\"name\":\"edge.txt\",\"size1\":1,\"time1\":-2,\"size2\":1,"
              "\"time2\":-2}\n"
              "{\"flag\":\"1<2D\",\"name\":\"old.txt\",\"size1\":1,\"time1\":-618062400,"
              "\"size2\":1,\"time2\":-618062399}\n");
    // "-" as a separate argument sends the CSV to standard output; its dates have two-digit years
    // and two spaces before the time.
    const ProcessResult csv = trees.Run({"--csv", "-", trees.Dir1(), trees.Dir2()});
    EXPECT_NE(csv.out.find("1<2D;old.txt;1;01.06.50  12:00:00;1;01.06.50  12:00:01\r\n"),
              std::string::npos)
        << csv.out;
    EXPECT_NE(csv.out.find("=;edge.txt;1;31.12.69  23:59:58;1;31.12.69  23:59:58\r\n"),
              std::string::npos)
        << csv.out;
}

// "--option=value" is "--option value"; after "--" a name that begins with "-" is a directory.
TEST(CliOutput, ValuesAfterEqualsAndEndOfOptions) {
    CliTrees trees;
    trees.PutBoth("a.txt", "alpha");
    const std::string csvPath = trees.Path("out.csv");
    ProcessResult r = trees.Run({"--algorithm=0", "--csv=" + csvPath, trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(ReadFile(csvPath).find("=;a.txt;5;"), std::string::npos);

    // An algorithm value outside those the program takes stops it with exit 2, and the message
    // quotes the value.
    r = trees.Run({"--algorithm=2", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("'2'"), std::string::npos) << r.err;
    // An option that takes no value is rejected whole when given one after "=".
    r = trees.Run({"--all=yes", trees.Dir1(), trees.Dir2()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("unknown option '--all=yes'"), std::string::npos) << r.err;

    MakeDirs(trees.Path("-dash"));
    WriteFile(trees.Path("-dash/a.txt"), "alpha");
    SetMtime(trees.Path("-dash/a.txt"), kCliFixtureTime);
    // An empty relative path yields the temporary folder itself, which holds d1, d2 and -dash.
    const std::string parent = trees.Path("");
    // Run from the trees' parent, so that "-dash" is a relative name.
    r = RunProcess(
        {"/usr/bin/env", "-C", parent, DOLVANIK_CLI_PATH, "--all", "--", "-dash", trees.Dir1()},
        trees.Environment());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // -dash/a.txt matches d1/a.txt in content and time, so --all lists one "=" record.
    EXPECT_EQ(r.out, "=\ta.txt\n");
}

TEST(CliOutput, JsonNames) {
    const struct {
        std::string name;
        std::string json;
        bool escaped;
    } cases[] = {
        {"plain.txt", "\"plain.txt\"", false},
        {"quote\"back\\slash", "\"quote\\\"back\\\\slash\"", false},
        {"line\nfeed\x01", "\"line\\u000afeed\\u0001\"", false},
        {"umlaut \xc3\xa4", "\"umlaut \xc3\xa4\"", false},
        {"\xff\xfe.bin", "\"\\\\xff\\\\xfe.bin\"", true},
        {"bad\xc3 and \\ and \xc3\xa4", "\"bad\\\\xc3 and \\\\x5c and \\\\xc3\\\\xa4\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the opposite value shows that JsonName sets the flag in every case.
        bool escaped = !c.escaped;
        EXPECT_EQ(cli::JsonName(c.name, &escaped), c.json);
        EXPECT_EQ(escaped, c.escaped);
    }
}

}  // namespace
}  // namespace dolvanik::test
