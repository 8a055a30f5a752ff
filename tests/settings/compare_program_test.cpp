// The compare program's command line made into an argument vector: words as a user writes them,
// the two paths put in whole, the program found on the PATH.
#include "settings/compare_program.h"

#include <gtest/gtest.h>

#include "tests/support/fixture_tree.h"

namespace dolvanik::test {
namespace {

using Words = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Words words;
};

class CommandWords : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandWords, AsAUserWritesThem) {
    std::string error;
    const auto words = SplitCommandWords(GetParam().line, error);
    ASSERT_TRUE(words) << error;
    EXPECT_EQ(*words, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandWords,
    ::testing::Values(SplitCase{"meld %1 %2", {"meld", "%1", "%2"}},
                      SplitCase{"  meld\t--diff   %1 %2  ", {"meld", "--diff", "%1", "%2"}},
                      SplitCase{"\"/opt/My Tools/diff\" %1 %2", {"/opt/My Tools/diff", "%1", "%2"}},
                      SplitCase{"tool '--label=a b' %1", {"tool", "--label=a b", "%1"}},
                      SplitCase{"tool \"say \\\"hi\\\" \\n\" x", {"tool", "say \"hi\" \\n", "x"}},
                      SplitCase{"tool a\\ b", {"tool", "a b"}},
                      SplitCase{"tool '' x", {"tool", "", "x"}},
                      SplitCase{"tool $(rm -rf ~) `id` ; x | y",
                                {"tool", "$(rm", "-rf", "~)", "`id`", ";", "x", "|", "y"}},
                      SplitCase{"", {}}));

TEST(CommandWords, UnclosedQuote) {
    std::string error;
    EXPECT_FALSE(SplitCommandWords("meld \"%1 %2", error));
    EXPECT_NE(error.find("Anführungszeichen"), std::string::npos) << error;
    EXPECT_FALSE(SplitCommandWords("meld '%1", error));
}

// A directory with executable stand-ins for viewers, put on a PATH of its own.
class ComparePrograms : public ::testing::Test {
  protected:
    void Install(const std::string& dir, const std::string& name) {
        WriteFile(temp / (dir + "/" + name), "#!/bin/sh\n");
        Chmod(temp / (dir + "/" + name), 0755);
    }
    std::string Dir(const std::string& dir) { return temp / dir; }

    TempDir temp;
    std::string error;
};

TEST_F(ComparePrograms, PathsGoInWhole) {
    Install("bin", "viewer");
    const std::string path = Dir("bin");
    // Names that a shell would take apart or run: each stays one argument.
    const std::string first = "/d1/a b;$(touch x)'\"%2.txt";
    const std::string second = "/d2/-x `id`.txt";
    auto args = CompareProgramArguments("viewer --left=%1 %2 100%%", first, second, path, error);
    ASSERT_TRUE(args) << error;
    EXPECT_EQ(*args, (Words{Dir("bin/viewer"), "--left=" + first, second, "100%"}));

    // Without "%1" and "%2" the paths follow the words.
    args = CompareProgramArguments("viewer -n", "a", "b", path, error);
    ASSERT_TRUE(args) << error;
    EXPECT_EQ(*args, (Words{Dir("bin/viewer"), "-n", "a", "b"}));

    // A program named with a path is taken as it is; "%1" in its place is not filled in.
    args = CompareProgramArguments("'" + Dir("bin/viewer") + "' %2 %1", "a", "b", "", error);
    ASSERT_TRUE(args) << error;
    EXPECT_EQ(*args, (Words{Dir("bin/viewer"), "b", "a"}));
    EXPECT_FALSE(CompareProgramArguments("%1 %2", "/bin/sh", "b", path, error));
}

TEST_F(ComparePrograms, DefaultIsTheFirstViewerFound) {
    Install("one", "kompare");
    Install("two", "kdiff3");
    Install("two", "diffuse");
    WriteFile(temp / "two/meld", "not executable");
    const std::string path = ":" + Dir("one") + ":" + Dir("nowhere") + ":" + Dir("two") + "/";
    auto args = CompareProgramArguments("", "a", "b", path, error);
    ASSERT_TRUE(args) << error;
    // meld is there but may not be run; kdiff3 comes before kompare in the order of the search.
    EXPECT_EQ(*args, (Words{Dir("two/kdiff3"), "a", "b"}));

    args = CompareProgramArguments("  ", "a", "b", Dir("one"), error);
    ASSERT_TRUE(args) << error;
    EXPECT_EQ((*args)[0], Dir("one/kompare"));
}

TEST_F(ComparePrograms, MissingOrInvalidNamesTheSetting) {
    MakeDirs(Dir("empty"));
    EXPECT_FALSE(CompareProgramArguments("", "a", "b", Dir("empty"), error));
    EXPECT_NE(error.find("meld, kdiff3, kompare"), std::string::npos) << error;
    EXPECT_NE(error.find("\"Vergleichsprogramm\""), std::string::npos) << error;

    EXPECT_FALSE(CompareProgramArguments("nosuchviewer %1 %2", "a", "b", Dir("empty"), error));
    EXPECT_NE(error.find("'nosuchviewer'"), std::string::npos) << error;
    EXPECT_NE(error.find("\"Vergleichsprogramm\": nosuchviewer %1 %2"), std::string::npos) << error;

    EXPECT_FALSE(CompareProgramArguments("meld \"%1", "a", "b", Dir("empty"), error));
    EXPECT_NE(error.find("ist ungültig"), std::string::npos) << error;
    EXPECT_FALSE(CompareProgramArguments("''", "a", "b", Dir("empty"), error));
    EXPECT_NE(error.find("kein Programm"), std::string::npos) << error;
}

}  // namespace
}  // namespace dolvanik::test
