// Names the user leaves out of a comparison: the patterns, and what a run then reads.
#include <gtest/gtest.h>

#include <clocale>
#include <random>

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

// The hash tables of the usual forms against trying every pattern in turn: random patterns
// and names built from the same pieces, so that they often meet, must be judged alike, one
// pattern at a time and as lists.
TEST(ExclusionPatterns, TablesAgreeWithEachPatternTried) {
    const std::vector<std::string> patternPieces = {
        "a",    "b",     "ab",   ".o",  "x.o",    "*",    "*.o",    "*o",    "a*",
        "?",    "**",    "[ab]", "\\*", "\\a",    "*\\*", "\\[",    "*\\.o", "a\\b",
        "\xe9", "*\xe9", "A",    "]",   "a]b",    "*.*",  "**.o",   "!",     "[!a]*",
        "\\?o", "x\\.o", "\\**", "a*b", "*[ab]o", "?b*a", "*a\\\\", "x*.o*", "*.?"};
    const std::vector<std::string> namePieces = {"a",  "b",     "ab", ".o", "x.o", "*",    "A",
                                                 "*o", "a.o.o", "?",  "[",  "ab]", "\xe9", "a]b",
                                                 "!",  "x\xe9", "**", "\\", "o",   "a\\b"};
    std::mt19937 random(19);
    auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    auto upTo = [&](int n) { return std::uniform_int_distribution<int>(1, n)(random); };
    std::vector<std::string> patterns;
    while (patterns.size() < 1000) {
        std::string pattern = upTo(3) == 1 ? "/" : "";
        const int components = upTo(3);
        for (int c = 0; c < components; ++c) pattern += (c > 0 ? "/" : "") + pick(patternPieces);
        if (upTo(3) == 1) pattern += "/";
        std::string error;
        if (ExclusionFilter::Make({pattern}, error)) patterns.push_back(pattern);
    }
    std::vector<std::pair<std::string, bool>> names;
    for (int i = 0; i < 300; ++i) {
        std::string name;
        const int components = upTo(4);
        for (int c = 0; c < components; ++c) name += (c > 0 ? "/" : "") + pick(namePieces);
        names.emplace_back(name, upTo(2) == 1);
    }
    // How many names the list leaves out, the same either way.
    auto compare = [&](const std::vector<std::string>& list) {
        std::string error;
        const auto tables = ExclusionFilter::Make(list, error);
        const auto each =
            ExclusionFilter::Make(list, error, ExclusionFilter::Matching::kEachPattern);
        EXPECT_TRUE(tables && each) << error;
        int excluded = 0;
        for (const auto& [name, isDirectory] : names) {
            const bool byTables = tables->Excludes(name, isDirectory);
            EXPECT_EQ(byTables, each->Excludes(name, isDirectory))
                << "name '" << name << (isDirectory ? "/'" : "'") << ", patterns "
                << ::testing::PrintToString(list);
            excluded += byTables;
        }
        return excluded;
    };
    int excluded = 0;
    for (const std::string& pattern : patterns) excluded += compare({pattern});
    EXPECT_GT(excluded, 1000) << "the pieces rarely meet: the comparison shows little";
    for (size_t start = 0; start < patterns.size(); start += 40) {
        compare({patterns.begin() + static_cast<ptrdiff_t>(start),
                 patterns.begin() + static_cast<ptrdiff_t>(start + 40)});
    }
}

// A listing filtered against a long list asks whether to stop as it goes, not only at its end;
// told to stop, it ends at once.
TEST(ExclusionPatterns, FilteringAListingAsksWhetherToStop) {
    std::vector<std::string> patterns;
    for (int i = 0; i < 2000; ++i) patterns.push_back("/x" + std::to_string(i) + "*[0-9]");
    patterns.push_back("*.o");
    std::string error;
    const auto filter = ExclusionFilter::Make(patterns, error);
    ASSERT_TRUE(filter) << error;
    std::vector<platform::DirEntryInfo> listing(500);
    for (size_t i = 0; i < listing.size(); ++i) {
        listing[i].name = "n" + std::to_string(i) + (i % 2 == 0 ? ".o" : ".c");
    }

    std::vector<platform::DirEntryInfo> all = listing;
    int asked = 0;
    EXPECT_TRUE(DropExcluded(*filter, "sub", all, [&] { return ++asked, false; }));
    EXPECT_EQ(all.size(), 250u);
    EXPECT_EQ(all.front().name, "n1.c");
    EXPECT_GE(asked, 100) << "asked too rarely to stop promptly";

    asked = 0;
    EXPECT_FALSE(DropExcluded(*filter, "sub", listing, [&] { return ++asked, true; }));
    EXPECT_EQ(asked, 1);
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

// A pattern of the setting that is not valid is told as the setting's, with the file it is in;
// one of the request (the terminal's --exclude) as the pattern alone.
TEST(ExclusionRun, FaultOfTheSettingNamesTheSettingsFile) {
    struct Case {
        const char* setting;
        std::vector<std::string> request;
        bool fromSetting;
    };
    for (const Case& c : {Case{"*.o; x[", {"[y"}, true}, Case{"*.o", {"ok", "[y"}, false}}) {
        TwoTrees trees;
        trees.PutBoth("a.txt", "a");
        trees.host.settings.Ausschliessen = c.setting;
        CompareRequest request{trees.Dir1(), trees.Dir2(), true, false, trees.host.settings};
        request.exclusions = c.request;
        request.settingsFile = "/home/u/.config/dolvanik.INI";
        const CompareResult result = trees.document.Run(request);
        EXPECT_TRUE(result.entries.empty());
        const std::string setting =
            "Einstellung \"Ausschliessen\" in der Einstellungsdatei "
            "'/home/u/.config/dolvanik.INI': Das Muster zum Ausschließen 'x[' ist ungültig";
        if (c.fromSetting) {
            EXPECT_EQ(result.exclusionError.rfind(setting, 0), 0u) << result.exclusionError;
        } else {
            EXPECT_EQ(result.exclusionError.rfind("Das Muster zum Ausschließen '[y'", 0), 0u)
                << result.exclusionError;
        }
        std::string made;
        EXPECT_FALSE(MakeExclusions(request, made));
        EXPECT_EQ(made, result.exclusionError);
    }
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
