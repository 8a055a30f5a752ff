// Names the user leaves out of a comparison: the patterns, and what a run then reads.
#include <gtest/gtest.h>

#include <clocale>

#include "engine/exclusion_filter.h"
#include "engine_fixture.h"

namespace dolvanik::test {
namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    bool isDirectory;
    bool excluded;
};

const MatchCase kMatchCases[] = {
    // A name at any depth.
    {"*.o", "main.o", false, true},
    {"*.o", "src/deep/main.o", false, true},
    {"*.o", "main.oo", false, false},
    {"*.o", "main.c", false, false},
    {"*.o", ".hidden.o", false, true},  // "*" takes a leading dot as well
    {"?.txt", "a.txt", false, true},
    {"?.txt", "ab.txt", false, false},
    {"[ab].txt", "b.txt", false, true},
    {"[!ab].txt", "b.txt", false, false},
    {"[!ab].txt", "c.txt", false, true},
    {"[[:digit:]]x", "7x", false, true},
    {"\\*", "*", false, true},
    {"\\*", "a", false, false},
    {"\\!x", "!x", false, true},
    // "*" stays within one name.
    {"src*", "src/a.c", false, false},
    {"a*c", "a/b/c", false, false},
    // A pattern with a "/" matches whole components at the end of the name.
    {"sub/*.c", "sub/a.c", false, true},
    {"sub/*.c", "x/sub/a.c", false, true},
    {"sub/*.c", "xsub/a.c", false, false},
    {"sub/*.c", "sub/y/a.c", false, false},
    // Anchored at the compared directory.
    {"/build", "build", true, true},
    {"/build", "src/build", true, false},
    {"/*.log", "a.log", false, true},
    {"/*.log", "sub/a.log", false, false},
    // Directories only.
    {"build/", "build", true, true},
    {"build/", "build", false, false},
    {"build/", "x/build", true, true},
    {".git/", ".git", true, true},
    // "**" across directories.
    {"**/tmp", "tmp", true, true},
    {"**/tmp", "a/b/tmp", true, true},
    {"/a/**/z", "a/z", false, true},
    {"/a/**/z", "a/b/c/z", false, true},
    {"/a/**/z", "b/a/z", false, false},
    {"/a/**", "a/x", false, true},
    {"/a/**", "a/x/y", false, true},
    {"/a/**", "a", true, false},    // what lies inside, not the directory itself
    {"a**b", "axxb", false, true},  // within a name, "**" is "*"
    {"a**b", "a/b", false, false},
    // Bytes, not characters: a name that is not UTF-8 matches like any other.
    {"*.txt", "caf\xe9.txt", false, true},
    {"?.txt", "\xe9.txt", false, true},
    {"\xc3\xa9*", "\xc3\xa9t\xe9", false, true},
    // Letter case counts.
    {"*.O", "main.o", false, false},
};

class ExclusionMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ExclusionMatch, PatternAgainstName) {
    const MatchCase& c = GetParam();
    std::string error;
    auto filter = ExclusionFilter::Make({c.pattern}, error);
    ASSERT_TRUE(filter) << error;
    EXPECT_EQ(filter->Excludes(c.name, c.isDirectory), c.excluded)
        << "pattern '" << c.pattern << "', name '" << c.name << "'";
}

INSTANTIATE_TEST_SUITE_P(Table, ExclusionMatch, ::testing::ValuesIn(kMatchCases));

// The window runs in the user's UTF-8 locale, where fnmatch alone would never match a name that
// is not UTF-8 and would take "?" for a whole character.
TEST(ExclusionPatterns, BytesInAUtf8Locale) {
    const std::string kept = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    std::string error;
    auto filter = ExclusionFilter::Make({"*.txt", "/?.c"}, error);
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->Excludes("caf\xe9.txt", false));
    EXPECT_TRUE(filter->Excludes("\xe9.c", false));
    EXPECT_FALSE(filter->Excludes("\xc3\xa9.c", false));  // two bytes, not one "?"
    std::setlocale(LC_ALL, kept.c_str());
}

struct FaultCase {
    const char* pattern;
    const char* reason;  // a part of the message
};

class ExclusionFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ExclusionFaults, NamedInTheMessage) {
    const FaultCase& c = GetParam();
    std::string error;
    EXPECT_FALSE(ExclusionFilter::Make({"*.o", c.pattern}, error));
    EXPECT_NE(error.find(std::string("'") + c.pattern + "' ist ungültig"), std::string::npos)
        << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExclusionFaults,
    ::testing::Values(FaultCase{"[abc", "schließende \"]\""},
                      FaultCase{"a[/]b", "schließende \"]\""},  // a set never spans a "/"
                      FaultCase{"x[]", "schließende \"]\""},    // "]" first is a member
                      FaultCase{"abc\\", "einzelnen \"\\\""}, FaultCase{"", "leer"},
                      FaultCase{"/", "kein Name"}, FaultCase{"a//b", "kein Name"},
                      FaultCase{"!keep.o", "Ausnahme"}));

TEST(ExclusionPatterns, SettingAndFileLists) {
    EXPECT_EQ(SplitPatternList(" .git/ ;*.o;;  node_modules/;"),
              (std::vector<std::string>{".git/", "*.o", "node_modules/"}));
    EXPECT_TRUE(SplitPatternList(" ; ").empty());
    EXPECT_EQ(PatternLines("# build output\n*.o\r\n\n   \nbuild/\n#x\n/a b"),
              (std::vector<std::string>{"*.o", "build/", "/a b"}));
}

// A project tree with what users never want compared, once as it is and once without it.
class ExcludedTree : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int side = 1; side <= 2; ++side) {
            trees.Put(side, "src/main.c", "int main;");
            trees.Put(side, "src/main.o", side == 1 ? "obj1" : "obj22");
            trees.Put(side, ".git/HEAD", side == 1 ? "ref: a" : "ref: bb");
            trees.Put(side, "build/out.bin", side == 1 ? "1" : "22");
        }
        trees.Put(1, ".git/objects/only1", "x");
        trees.Put(2, "build/only2", "y");
        trees.Put(2, "lib/util.o", "z");
    }
    TwoTrees trees;
};

TEST_F(ExcludedTree, EverythingWithoutPatterns) {
    trees.Run();
    EXPECT_EQ(trees.Flags(), (std::map<std::string, std::string>{{".git/HEAD", "<>"},
                                                                 {".git/objects/only1", "1"},
                                                                 {"build/only2", "2"},
                                                                 {"build/out.bin", "<>"},
                                                                 {"lib/util.o", "2"},
                                                                 {"src/main.c", "="},
                                                                 {"src/main.o", "<>"}}));
}

TEST_F(ExcludedTree, PatternsOfTheSettingAndOfTheRequest) {
    trees.host.settings.Ausschliessen = ".git/; *.o";
    CompareRequest request{trees.Dir1(), trees.Dir2(), true, false, trees.host.settings};
    request.exclusions = {"/build/"};
    trees.result = trees.document.Run(request);
    EXPECT_TRUE(trees.result.exclusionError.empty());
    EXPECT_EQ(trees.Flags(), (std::map<std::string, std::string>{{"src/main.c", "="}}));
}

// With only directory 1's subdirectories read, an excluded one is neither entered nor paired.
TEST_F(ExcludedTree, WithOnlyDir1Subdirectories) {
    trees.host.onlyDir1Subdirectories = 1;
    trees.host.settings.Ausschliessen = "build";
    trees.Run();
    const auto flags = trees.Flags();
    EXPECT_EQ(flags.count("build/out.bin"), 0u);
    EXPECT_EQ(flags.count("build/only2"), 0u);
    EXPECT_EQ(flags.at("src/main.c"), "=");
    EXPECT_EQ(flags.count("lib/util.o"), 0u);  // lib is only in directory 2
}

TEST(ExclusionRun, InvalidPatternReadsNothing) {
    TwoTrees trees;
    trees.PutBoth("a.txt", "a");
    trees.host.settings.Ausschliessen = "*.o;[abc";
    const CompareResult result = trees.host.RunCommand(trees.document);
    EXPECT_FALSE(result.cancelled);
    EXPECT_NE(result.exclusionError.find("'[abc'"), std::string::npos);
    EXPECT_TRUE(result.entries.empty());
    ASSERT_EQ(trees.host.messages.size(), 1u);
    EXPECT_EQ(trees.host.messages[0], result.exclusionError);
}

}  // namespace
}  // namespace dolvanik::test
