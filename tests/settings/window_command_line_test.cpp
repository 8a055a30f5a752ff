// The window program's command line: what each line asks for, the directories as the bar
// takes them, and the answers given without a window.
#include "settings/window_command_line.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/fixture_tree.h"

namespace dolvanik::test {
namespace {

// The expected result of one line; names holds the names gathered up to the point where an error
// stopped the parse, so {"a", ""} still yields {"a"}.
struct LineCase {
    std::vector<std::string> args;
    bool help, version, compare;
    std::vector<std::string> names;
    std::string error;  // empty: a good line
};

// Worked cases: "--" ends the options, so later words are names; a lone "-" is a name; "-h" with
// three names sets help and reports no error; in "-x --help" the error at "-x" leaves help unset;
// "--class" takes "K" as its value.
TEST(WindowCommandLineTest, ParsesEachKindOfLine) {
    // clang-format off
    const std::vector<LineCase> cases = {
        {{}, false, false, false, {}, ""},
        {{"a", "b"}, false, false, false, {"a", "b"}, ""},
        {{"--compare", "a", "b"}, false, false, true, {"a", "b"}, ""},
        {{"a", "--compare", "b"}, false, false, true, {"a", "b"}, ""},
        {{"some.dat"}, false, false, false, {"some.dat"}, ""},
        {{"--", "--compare", "-b"}, false, false, false, {"--compare", "-b"}, ""},
        {{"-", "b"}, false, false, false, {"-", "b"}, ""},
        {{"--help"}, true, false, false, {}, ""},
        {{"-h", "a", "b", "c"}, true, false, false, {"a", "b", "c"}, ""},
        {{"--version"}, false, true, false, {}, ""},
        // GTK's own options, with their values, are left to GTK.
        {{"--display=:1", "--class", "K", "a", "--g-fatal-warnings", "b"}, false, false, false,
         {"a", "b"}, ""},
        {{"a", "b", "c"}, false, false, false, {"a", "b", "c"},
         "zu viele Namen: zwei Verzeichnisse oder eine Datei"},
        {{"--compare"}, false, false, true, {}, "--compare braucht zwei Verzeichnisse"},
        {{"--compare", "a"}, false, false, true, {"a"}, "--compare braucht zwei Verzeichnisse"},
        {{"a", ""}, false, false, false, {"a"},
         "ein leeres Argument ist weder Verzeichnis noch Datei"},
        {{"a", "b\xff"}, false, false, false, {"a"}, "der Name 'b\xff' ist kein gültiges UTF-8"},
        {{"--name"}, false, false, false, {}, "die Option '--name' braucht einen Wert"},
        {{"--displays=:1", "a", "b"}, false, false, false, {}, "unbekannte Option '--displays=:1'"},
        {{"--compare=1", "a", "b"}, false, false, false, {}, "unbekannte Option '--compare=1'"},
        {{"-x", "--help"}, false, false, false, {}, "unbekannte Option '-x'"},
    };
    // clang-format on
    for (const LineCase& c : cases) {
        std::string joined;
        // Brackets make empty and space-filled arguments visible in the trace: {"a", ""} shows as
        // "[a][]".
        for (const std::string& arg : c.args) joined += "[" + arg + "]";
        SCOPED_TRACE(joined);
        const WindowCommandLine line = ParseWindowCommandLine(c.args);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
        EXPECT_EQ(line.compare, c.compare);
        EXPECT_EQ(line.names, c.names);
        EXPECT_EQ(line.error, c.error);
    }
}

// Changes the working directory of the whole process, so it is set back at the end; EXPECT
// failures do not return early, so that restore always runs.
TEST(WindowCommandLineTest, StartDirectoryIsAbsoluteAsTheShellMeantIt) {
    TempDir temp;
    MakeDirs(temp / "a/b");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(temp / "a/b");
    // The expected values come from current_path() after the change, as the system reports the
    // directory, and not from temp.
    const std::string here = std::filesystem::current_path().string();
    const std::string parent = std::filesystem::current_path().parent_path().string();
    // Worked: a leading ".." climbs, so from here "../../x" ends two levels up; "link/../y" keeps
    // its ".."; "/.." stays "/" and doubled or trailing slashes are dropped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {".", here},
        {"./", here},
        {"c", here + "/c"},
        {"c//d/./", here + "/c/d"},
        {"..", parent},
        {"../../x", std::filesystem::path(parent).parent_path().string() + "/x"},
        // After a name of the user's, ".." stays: that name may be a link.
        {"link/../y", here + "/link/../y"},
        {"/", "/"},
        {"/srv/data/", "/srv/data"},
        {"//srv/./data", "/srv/data"},
        {"/..", "/"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StartDirectory(name), expected);
    }
    std::filesystem::current_path(before);
}

// Runs the answer with standard output and standard error caught.
struct Answer {
    // Empty when no answer is given and the window should open.
    std::optional<int> status;
    std::string out, err;
};

Answer AnswerFor(const std::vector<std::string>& args) {
    char* outText = nullptr;
    char* errText = nullptr;
    size_t outSize = 0, errSize = 0;
    // Both streams write into malloc'd buffers; outText and outSize are valid only after fclose,
    // which flushes them.
    FILE* out = open_memstream(&outText, &outSize);
    FILE* err = open_memstream(&errText, &errSize);
    Answer answer;
    // The version is passed in, so the version answer can be checked exactly.
    answer.status = AnswerWithoutWindow(ParseWindowCommandLine(args), "9.8.7.6", out, err);
    std::fclose(out);
    std::fclose(err);
    answer.out.assign(outText, outSize);
    answer.err.assign(errText, errSize);
    std::free(outText);
    std::free(errText);
    return answer;
}

TEST(WindowCommandLineTest, AnswersWithoutAWindow) {
    const Answer help = AnswerFor({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, kWindowUsage);
    // rfind with position 0 only matches at the start, so this checks that the usage text begins
    // with the call line.
    EXPECT_EQ(help.out.rfind("Aufruf: dolvanik [--compare] [--] [VERZEICHNIS1 VERZEICHNIS2]\n", 0),
              0u);
    EXPECT_EQ(help.err, "");

    const Answer version = AnswerFor({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "dolvanik 9.8.7.6\n");

    const Answer wrong = AnswerFor({"a", "b", "c"});
    // A bad line gives status 2, nothing on standard output, and on standard error the message
    // prefixed with the program name followed by a hint to --help.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err,
              "dolvanik: zu viele Namen: zwei Verzeichnisse oder eine Datei\n"
              "Mehr dazu: dolvanik --help\n");

    // Lines that open a window give no status and print nothing on either stream.
    for (const auto& start : {std::vector<std::string>{}, {"a", "b"}, {"--compare", "a", "b"}}) {
        const Answer none = AnswerFor(start);
        EXPECT_FALSE(none.status.has_value());
        EXPECT_EQ(none.out + none.err, "");
    }
}

}  // namespace
}  // namespace dolvanik::test
