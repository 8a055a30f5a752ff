// The scan of both trees: which files are read, how the two sides pair, what the store holds.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "engine_fixture.h"
#include "platform/dir_search.h"

namespace dolvanik::test {
namespace {

using FlagMap = std::map<std::string, std::string>;

// Directory 1 and directory 2 share a.txt and the subdirectory Sub (SUB in directory 2) with
// a deeper level; each has a subdirectory of its own, and directory 2 has a file of its own at
// the top and a subdirectory below SUB that directory 1 lacks.
void MakeOptionsTrees(TwoTrees& trees) {
    trees.PutBoth("a.txt", "top");
    trees.Put(1, "Sub/b.txt", "bee");
    trees.Put(2, "SUB/b.txt", "bee");
    trees.Put(1, "Sub/Deep/c.txt", "sea");
    trees.Put(2, "SUB/Deep/c.txt", "sea");
    trees.Put(1, "Only1/d.txt", "dee");
    trees.Put(2, "Only2/e.txt", "eee");
    trees.Put(2, "x.txt", "ex");
    trees.Put(2, "SUB/Only2Deep/f.txt", "eff");
}

struct OptionsCase {
    const char* label;
    int withSubdirectories;
    int onlyDir1Subdirectories;
    FlagMap expected;
};

const FlagMap kTopOnly = {{"a.txt", "="}, {"x.txt", "2"}};
const FlagMap kEverything = {
    {"a.txt", "="},       {"Sub/b.txt", "="}, {"Sub/Deep/c.txt", "="},     {"Only1/d.txt", "1"},
    {"Only2/e.txt", "2"}, {"x.txt", "2"},     {"SUB/Only2Deep/f.txt", "2"}};
const FlagMap kDir1Subdirectories = {{"a.txt", "="},
                                     {"Sub/b.txt", "="},
                                     {"Sub/Deep/c.txt", "="},
                                     {"Only1/d.txt", "1"},
                                     {"x.txt", "2"}};

class ScanOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ScanOptions, ReadsWhatTheOptionsAskFor) {
    const OptionsCase& c = GetParam();
    TwoTrees trees;
    MakeOptionsTrees(trees);
    trees.host.withSubdirectories = c.withSubdirectories;
    trees.host.onlyDir1Subdirectories = c.onlyDir1Subdirectories;
    trees.Run();
    EXPECT_EQ(trees.Flags(), c.expected);
    EXPECT_TRUE(trees.host.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScanOptions,
    ::testing::Values(OptionsCase{"no_subdirectories", 0, 0, kTopOnly},
                      OptionsCase{"no_subdirectories_second_option_on", 0, 1, kTopOnly},
                      OptionsCase{"both_trees_completely", 1, 0, kEverything},
                      OptionsCase{"only_dir1_subdirectories", 1, 1, kDir1Subdirectories}),
    [](const auto& info) { return std::string(info.param.label); });

// Which files the attribute switches take. Directory 2 is empty, so every file taken is "1".
struct AttributeCase {
    const char* label;
    int Archiv, RDOnly, Hidden, System, Normal;
    std::set<std::string> expected;
};

// plain.txt: archive; ro.txt: archive, read-only; .hidden: archive, hidden; .hidden_ro: archive,
// hidden, read-only; fifo: system; .hfifo: system, hidden; rofifo: system, read-only;
// .hdir/in.txt: an archive file in a hidden directory (directories are never filtered).
const std::set<std::string> kAllFiles = {"plain.txt", "ro.txt", ".hidden", ".hidden_ro",
                                         "fifo",      ".hfifo", "rofifo",  ".hdir/in.txt"};

class AttributeSwitches : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeSwitches, TakeTheFilesTheyName) {
    const AttributeCase& c = GetParam();
    TwoTrees trees;
    trees.Put(1, "plain.txt", "p");
    trees.Put(1, "ro.txt", "r");
    Chmod(trees.Path(1, "ro.txt"), 0444);
    trees.Put(1, ".hidden", "h");
    trees.Put(1, ".hidden_ro", "hr");
    Chmod(trees.Path(1, ".hidden_ro"), 0444);
    MakeFifo(trees.Path(1, "fifo"));
    MakeFifo(trees.Path(1, ".hfifo"));
    MakeFifo(trees.Path(1, "rofifo"));
    Chmod(trees.Path(1, "rofifo"), 0444);
    trees.Put(1, ".hdir/in.txt", "in");
    trees.host.settings.Archiv = c.Archiv;
    trees.host.settings.RDOnly = c.RDOnly;
    trees.host.settings.Hidden = c.Hidden;
    trees.host.settings.System = c.System;
    trees.host.settings.Normal = c.Normal;
    trees.Run();

    std::set<std::string> taken;
    for (const auto& entry : trees.result.entries) {
        taken.emplace(entry->name);
        EXPECT_EQ(entry->state, 0x101u) << entry->name;
    }
    EXPECT_EQ(taken, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttributeSwitches,
    ::testing::Values(
        AttributeCase{"defaults", 1, 1, 0, 0, 1, kAllFiles},
        AttributeCase{"normal_alone", 0, 0, 0, 0, 1, kAllFiles},
        AttributeCase{"nothing", 0, 0, 0, 0, 0, {}},
        AttributeCase{"archive_and_read_only",
                      1,
                      1,
                      0,
                      0,
                      0,
                      {"plain.txt", "ro.txt", ".hidden", ".hidden_ro", "rofifo", ".hdir/in.txt"}},
        AttributeCase{"archive",
                      1,
                      0,
                      0,
                      0,
                      0,
                      {"plain.txt", "ro.txt", ".hidden", ".hidden_ro", ".hdir/in.txt"}},
        AttributeCase{"read_only", 0, 1, 0, 0, 0, {"ro.txt", ".hidden_ro", "rofifo"}},
        AttributeCase{"hidden", 0, 0, 1, 0, 0, {".hidden", ".hidden_ro", ".hfifo"}},
        AttributeCase{"system", 0, 0, 0, 1, 0, {"fifo", ".hfifo", "rofifo"}},
        AttributeCase{"hidden_and_system",
                      0,
                      0,
                      1,
                      1,
                      0,
                      {".hidden", ".hidden_ro", "fifo", ".hfifo", "rofifo"}},
        AttributeCase{"any_non_zero_value_is_on",
                      -1,
                      0,
                      0,
                      0,
                      0,
                      {"plain.txt", "ro.txt", ".hidden", ".hidden_ro", ".hdir/in.txt"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Names pair without regard to case, also across directories spelled differently, with
// letters beyond A-Z, and around bytes that are not UTF-8. The content comparison reaches
// directory 2's file under its own spelling.
TEST(Pairing, IgnoresLetterCase) {
    for (int algorithm : {0, 1}) {
        SCOPED_TRACE(algorithm);
        TwoTrees trees;
        trees.host.settings.Vergleichsalgorithmus = algorithm;
        trees.Put(1, "a.TXT", "same");
        trees.Put(2, "A.txt", "same");
        trees.Put(1, "Sub/in.txt", "abc");
        trees.Put(2, "SUB/in.txt", "abd");
        trees.Put(1, "Sub/Deeper/eq.txt", "equal");
        trees.Put(2, "SUB/deeper/EQ.TXT", "equal");
        trees.Put(1, "\xc3\x84pfel.txt", "apple");  // Äpfel
        trees.Put(2, "\xc3\xa4PFEL.TXT", "apple");  // äPFEL
        trees.Put(1,
                  "\xff\xfe"
                  "abc",
                  "raw");
        trees.Put(2,
                  "\xff\xfe"
                  "ABC",
                  "raw");
        trees.Run();

        EXPECT_EQ(trees.Flags(), (FlagMap{{"a.TXT", "="},
                                          {"Sub/in.txt", "<>"},
                                          {"Sub/Deeper/eq.txt", "="},
                                          {"\xc3\x84pfel.txt", "="},
                                          {"\xff\xfe"
                                           "abc",
                                           "="}}));
        EXPECT_TRUE(trees.host.messages.empty());
        std::map<std::string, std::string> spellings;
        for (const auto& entry : trees.result.entries)
            spellings[std::string(entry->name)] = entry->name2();
        EXPECT_EQ(spellings["a.TXT"], "A.txt");
        EXPECT_EQ(spellings["Sub/in.txt"], "SUB/in.txt");
        EXPECT_EQ(spellings["Sub/Deeper/eq.txt"], "SUB/deeper/EQ.TXT");
    }
}

// A name spelled alike on both sides keeps no second spelling.
TEST(Pairing, SameSpellingKeepsNoSecondName) {
    TwoTrees trees;
    trees.PutBoth("Same/Name.txt", "x");
    trees.Run();
    ASSERT_EQ(trees.result.entries.size(), 1u);
    EXPECT_EQ(trees.result.entries[0]->name2(), "");
}

// Names that differ only in letter case. A name pairs with the same spelling on the other side;
// a name without one pairs with the other side's name of the same letters only when each is the
// only one of those letters in its directory. Every file's content gives its size and time, so a
// record that took them from two files shows.
struct CaseFile {
    int side;
    const char* name;
    const char* content;
};

struct CaseVariantCase {
    const char* label;
    std::vector<CaseFile> files;
    int onlyDir1Subdirectories;
    // "flag name", with " -> name2" when directory 2 spells the name otherwise.
    std::multiset<std::string> expected;
};

void PrintTo(const CaseVariantCase& c, std::ostream* os) {
    *os << c.label;
}

class CaseVariants : public ::testing::TestWithParam<CaseVariantCase> {};

TEST_P(CaseVariants, PairOnlyWhatBelongsTogether) {
    const CaseVariantCase& c = GetParam();
    for (int algorithm : {0, 1}) {
        SCOPED_TRACE(algorithm);
        TwoTrees trees;
        trees.host.settings.Vergleichsalgorithmus = algorithm;
        trees.host.onlyDir1Subdirectories = c.onlyDir1Subdirectories;
        for (const CaseFile& f : c.files) {
            const std::string content = f.content;
            trees.Put(f.side, f.name, content, kFixtureTime + static_cast<int64_t>(content.size()));
        }
        trees.Run();

        std::multiset<std::string> records;
        for (const auto& entry : trees.result.entries) {
            std::string text = FlagCode(entry->state) + " " + std::string(entry->name);
            if (!entry->name2().empty()) text += " -> " + std::string(entry->name2());
            records.insert(text);
            // Each side's size and time come from the file that side names.
            if ((entry->state & kInDir1) != 0) {
                const std::string content = ReadFile(trees.Path(1, std::string(entry->name)));
                EXPECT_EQ(entry->size1, static_cast<int64_t>(content.size())) << text;
                EXPECT_EQ(entry->time1, kFixtureTime + entry->size1) << text;
            }
            if ((entry->state & kInDir2) != 0) {
                const std::string content =
                    ReadFile(trees.Path(2, std::string(entry->NameInDir2())));
                EXPECT_EQ(entry->size2, static_cast<int64_t>(content.size())) << text;
                EXPECT_EQ(entry->time2, kFixtureTime + entry->size2) << text;
            } else {
                EXPECT_EQ(entry->name2(), "") << text;
            }
        }
        EXPECT_EQ(records, c.expected);
        EXPECT_TRUE(trees.host.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaseVariants,
    ::testing::Values(
        CaseVariantCase{
            "same_tree_twice",
            {{1, "a.txt", "lower"},
             {1, "A.txt", "UPPER!"},
             {1, "xt_MARK.h", "mark-upper"},
             {1, "xt_mark.h", "mark-lower-case"},
             {1, "Sub/in.txt", "in Sub"},
             {1, "sub/in.txt", "in sub, longer"},
             {2, "a.txt", "lower"},
             {2, "A.txt", "UPPER!"},
             {2, "xt_MARK.h", "mark-upper"},
             {2, "xt_mark.h", "mark-lower-case"},
             {2, "Sub/in.txt", "in Sub"},
             {2, "sub/in.txt", "in sub, longer"}},
            0,
            {"= a.txt", "= A.txt", "= xt_MARK.h", "= xt_mark.h", "= Sub/in.txt", "= sub/in.txt"}},
        CaseVariantCase{"second_spelling_only_in_dir2",
                        {{1, "g.txt", "gee"}, {2, "g.txt", "gee"}, {2, "G.TXT", "GEE, big"}},
                        0,
                        {"= g.txt", "2 G.TXT"}},
        CaseVariantCase{"second_spelling_only_in_dir1",
                        {{1, "b.txt", "bee"}, {1, "B.txt", "BEE, big"}, {2, "b.txt", "bee"}},
                        0,
                        {"= b.txt", "1 B.txt"}},
        CaseVariantCase{
            "edited_file_beside_its_case_twin",
            {{1, "A.txt", "upper"}, {1, "a.txt", "lower case"}, {2, "A.txt", "upper, edited"}},
            0,
            {"<> A.txt", "1 a.txt"}},
        CaseVariantCase{
            "case_only_rename",
            {{1, "a.txt", "same"}, {2, "A.TXT", "same"}, {1, "r.txt", "abc"}, {2, "R.txt", "abd"}},
            0,
            {"= a.txt -> A.TXT", "<> r.txt -> R.txt"}},
        CaseVariantCase{"two_spellings_against_one_other",
                        {{1, "a.txt", "lower"}, {1, "A.txt", "UPPER!"}, {2, "A.TXT", "UPPER!!"}},
                        0,
                        {"1 a.txt", "1 A.txt", "2 A.TXT"}},
        CaseVariantCase{
            "leftovers_after_the_same_spelling",
            {{1, "c.txt", "cee"}, {1, "C.txt", "CEE!"}, {2, "c.txt", "cee"}, {2, "C.TXT", "CEE!!"}},
            0,
            {"= c.txt", "1 C.txt", "2 C.TXT"}},
        CaseVariantCase{"directory_renamed_in_case",
                        {{1, "Sub/in.txt", "abc"},
                         {2, "SUB/in.txt", "abd"},
                         {1, "Sub/only1.txt", "one"},
                         {2, "SUB/only2.txt", "two!"}},
                        0,
                        {"<> Sub/in.txt -> SUB/in.txt", "1 Sub/only1.txt", "2 SUB/only2.txt"}},
        CaseVariantCase{"two_directory_spellings_in_dir1",
                        {{1, "Sub/in.txt", "in Sub"},
                         {1, "sub/in.txt", "in sub, longer"},
                         {2, "sub/in.txt", "in sub, longer"}},
                        0,
                        {"1 Sub/in.txt", "= sub/in.txt"}},
        CaseVariantCase{"two_directory_spellings_in_dir2",
                        {{1, "Sub/in.txt", "in Sub"},
                         {2, "SUB/in.txt", "in Sub"},
                         {2, "sub/in.txt", "in sub, longer"}},
                        0,
                        {"1 Sub/in.txt", "2 SUB/in.txt", "2 sub/in.txt"}},
        // Sub/a.txt and sub/A.txt share their letters across two directories of directory 1;
        // directory 2's sub pairs with sub, and in it a.txt with A.txt.
        CaseVariantCase{"case_twins_in_two_directories",
                        {{1, "Sub/a.txt", "in Sub, longer"},
                         {1, "sub/A.txt", "in sub"},
                         {2, "sub/a.txt", "in sub"}},
                        0,
                        {"1 Sub/a.txt", "= sub/A.txt -> sub/a.txt"}},
        CaseVariantCase{"only_dir1_subdirectories_renamed_in_case",
                        {{1, "Sub/Deep/in.txt", "deep"},
                         {2, "SUB/deep/in.txt", "deep"},
                         {2, "SUB/Only2/x.txt", "x"}},
                        1,
                        {"= Sub/Deep/in.txt -> SUB/deep/in.txt"}},
        CaseVariantCase{"only_dir1_subdirectories_two_spellings_in_dir2",
                        {{1, "Sub/in.txt", "in Sub"},
                         {2, "SUB/in.txt", "in Sub"},
                         {2, "sub/in.txt", "in sub, longer"}},
                        1,
                        {"1 Sub/in.txt"}},
        CaseVariantCase{"only_dir1_subdirectories_two_spellings_on_both_sides",
                        {{1, "Sub/a.txt", "a in Sub"},
                         {1, "sub/b.txt", "b in sub"},
                         {2, "sub/b.txt", "b in sub"},
                         {2, "SUB/c.txt", "c in SUB, longer"}},
                        1,
                        {"1 Sub/a.txt", "= sub/b.txt"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Directory 1's record of a name: the one spelled so, else the one of those letters.
TEST(Pairing, FindEntryPrefersTheSameSpelling) {
    TwoTrees trees;
    trees.Put(1, "dup.txt", "x");
    trees.Put(1, "DUP.TXT", "x");
    trees.Put(1, "one.txt", "1");
    trees.Run();
    const CompareEntry* lower = trees.result.FindEntry("dup.txt");
    const CompareEntry* upper = trees.result.FindEntry("DUP.TXT");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(lower->name, "dup.txt");
    EXPECT_EQ(upper->name, "DUP.TXT");
    EXPECT_EQ(trees.result.FindEntry("Dup.txt"), nullptr);  // which one would be a guess
    ASSERT_NE(trees.result.FindEntry("ONE.txt"), nullptr);
    EXPECT_EQ(trees.result.FindEntry("ONE.txt")->name, "one.txt");
}

// A name that is a file in directory 1 and a directory in directory 2.
TEST(Pairing, FileAgainstDirectory) {
    TwoTrees trees;
    trees.Put(1, "thing", "file");
    trees.Put(2, "thing/inner.txt", "inner");
    trees.Run();
    EXPECT_EQ(trees.Flags(), (FlagMap{{"thing", "1"}, {"thing/inner.txt", "2"}}));
}

// The index over many names, as it grows: each key finds exactly the records added under it,
// names that differ only in letter case share a key, and a key never added finds nothing.
TEST(Store, IndexFindsEachKeyAfterGrowing) {
    NameIndex index;
    CompareResult records;
    NameIndex::Entries& entries = records.entries;
    for (int i = 0; i < 50000; ++i) {
        if (i % 1000 == 0) {
            const auto at = static_cast<uint32_t>(entries.size());
            CompareEntry* twin =
                records.AddEntry("d" + std::to_string(i % 97) + "/F" + std::to_string(i) + ".TXT");
            index.emplace(indexKey(twin->name), at, entries);
        }
        const auto at = static_cast<uint32_t>(entries.size());
        CompareEntry* record =
            records.AddEntry("d" + std::to_string(i % 97) + "/f" + std::to_string(i) + ".txt");
        index.emplace(indexKey(record->name), at, entries);
    }
    EXPECT_EQ(index.size(), entries.size());
    for (const CompareEntry* record : entries) {
        std::set<const CompareEntry*> found;
        index.ForEach(indexKey(record->name), entries, [&](CompareEntry* other) {
            found.insert(other);
            return false;
        });
        ASSERT_EQ(found.count(record), 1u) << record->name;
        for (const CompareEntry* other : found)
            EXPECT_EQ(indexKey(other->name), indexKey(record->name)) << other->name;
    }
    int none = 0;
    index.ForEach(indexKey("d1/f2.txt"), entries, [&](CompareEntry*) { return ++none, false; });
    EXPECT_EQ(none, 0);
}

// The store after a run: records of directory 1 in scan order, then those only directory 2 has;
// only the first are in the index, whose keys stay until the next run.
TEST(Store, OrderAndIndexAfterRun) {
    TwoTrees trees;
    trees.PutBoth("one.txt", "1");
    trees.PutBoth("sub/two.txt", "2");
    trees.Put(1, "sub/three.txt", "3");
    trees.Put(2, "four.txt", "4");
    trees.Put(2, "sub/five.txt", "5");
    trees.Run();

    const auto& entries = trees.result.entries;
    ASSERT_EQ(entries.size(), 5u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NE(entries[i]->state & kInDir1, 0u) << i;
    for (size_t i = 3; i < 5; ++i) EXPECT_EQ(entries[i]->state, 0x202u) << i;
    EXPECT_EQ(trees.result.nameIndex.size(), 3u);
    const CompareEntry* one = trees.result.FindEntry("ONE.TXT");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->name, "one.txt");
    EXPECT_NE(trees.result.FindEntry("Sub/Three.txt"), nullptr);
    EXPECT_EQ(trees.result.FindEntry("four.txt"), nullptr);
    EXPECT_EQ(trees.result.FindEntry("sub/five.txt"), nullptr);
    EXPECT_EQ(trees.result.runDir1, trees.Dir1());
    EXPECT_EQ(trees.result.runDir2, trees.Dir2());

    // The records of a subdirectory stand together, in the order the directory lists them.
    std::vector<std::string> names;
    for (size_t i = 0; i < 3; ++i) names.emplace_back(entries[i]->name);
    std::vector<std::string> expected;
    for (const std::string& name : ListNames(trees.Dir1())) {
        if (name == "sub") {
            for (const std::string& inner : ListNames(trees.Dir1() + "sub")) {
                expected.push_back("sub/" + inner);
            }
        } else {
            expected.push_back(name);
        }
    }
    EXPECT_EQ(names, expected);

    // The next run starts with an empty store and index.
    RemoveTree(trees.Dir1());
    MakeDirs(trees.Dir1());
    trees.Run();
    EXPECT_EQ(trees.result.FindEntry("one.txt"), nullptr);
    EXPECT_EQ(trees.result.nameIndex.size(), 0u);
    EXPECT_EQ(trees.result.entries.size(), 4u);
    EXPECT_EQ(trees.host.clearListCalls, 2);
}

// The platform's directory listing maps the file kinds and permissions onto the attributes the
// switches test.
TEST(DirectoryListing, AttributesSizesAndTimes) {
    TempDir temp;
    WriteFile(temp / "plain", "12345");
    SetMtime(temp / "plain", kFixtureTime);
    WriteFile(temp / "ro", "1");
    Chmod(temp / "ro", 0444);
    WriteFile(temp / ".hidden", "");
    MakeDirs(temp / "dir");
    MakeDirs(temp / ".hdir");
    MakeFifo(temp / "fifo");
    MakeSymlink("plain", temp / "link");
    MakeSymlink("dir", temp / "dirlink");
    MakeSymlink("missing", temp / "dangling");
    WriteFile(temp / "epoch", "e");
    SetMtime(temp / "epoch", 0);

    std::vector<platform::DirEntryInfo> listing;
    ASSERT_EQ(platform::ListDirectory(temp.Path(), listing), 0);
    std::map<std::string, platform::DirEntryInfo> byName;
    for (const auto& info : listing) byName[info.name] = info;
    EXPECT_EQ(byName.size(), 8u);
    EXPECT_EQ(byName.count("dirlink"), 0u);
    EXPECT_EQ(byName.count("dangling"), 0u);
    EXPECT_EQ(byName["plain"].attributes, 0x20u);
    EXPECT_EQ(byName["plain"].size, 5);
    EXPECT_EQ(byName["plain"].lastWriteTime, kFixtureTime);
    EXPECT_EQ(byName["ro"].attributes, 0x21u);
    EXPECT_EQ(byName[".hidden"].attributes, 0x22u);
    EXPECT_EQ(byName["dir"].attributes, 0x10u);
    EXPECT_EQ(byName[".hdir"].attributes, 0x12u);
    EXPECT_EQ(byName["fifo"].attributes, 0x04u);
    EXPECT_EQ(byName["fifo"].size, 0);
    EXPECT_EQ(byName["link"].attributes, 0x20u);
    EXPECT_EQ(byName["link"].size, 5);
    EXPECT_EQ(byName["link"].lastWriteTime, kFixtureTime);
    EXPECT_EQ(byName["epoch"].lastWriteTime, -1);

    EXPECT_NE(platform::ListDirectory(temp / "missing/", listing), 0);
    EXPECT_NE(platform::ListDirectory(temp / "plain", listing), 0);
    // An empty directory text is the root.
    EXPECT_EQ(platform::ListDirectory("", listing), 0);
}

// A directory of thousands of entries is examined on several threads: the same entries in the
// file system's order, each with its own attributes and size, links and directories mixed in
// throughout.
TEST(DirectoryListing, LargeDirectoryAlike) {
    TempDir temp;
    std::map<std::string, int64_t> expected;  // size, or -1 for a directory
    for (int i = 0; i < 9000; ++i) {
        const std::string name = "e" + std::to_string(i);
        switch (i % 7) {
            case 0:
                MakeDirs(temp / name);
                expected[name] = -1;
                break;
            case 1:
                MakeSymlink("e0", temp / name);  // to a directory: left out
                break;
            case 2:
                MakeSymlink("nowhere", temp / name);  // dangling: left out
                break;
            case 3:
                MakeSymlink("e4", temp / name);  // to the file beside it
                expected[name] = 4 % 97;
                break;
            default:
                WriteFile(temp / name, std::string(static_cast<size_t>(i % 97), 'x'));
                expected[name] = i % 97;
        }
    }
    std::vector<platform::DirEntryInfo> listing;
    ASSERT_EQ(platform::ListDirectory(temp.Path(), listing), 0);
    std::vector<std::string> order;
    for (const std::string& name : ListNames(temp.Path())) {
        if (expected.count(name) != 0) order.push_back(name);
    }
    ASSERT_EQ(listing.size(), order.size());
    for (size_t i = 0; i < listing.size(); ++i) {
        ASSERT_EQ(listing[i].name, order[i]) << i;
        const int64_t size = expected[order[i]];
        EXPECT_EQ(listing[i].attributes, size < 0 ? 0x10u : 0x20u) << order[i];
        EXPECT_EQ(listing[i].size, size < 0 ? 0 : size) << order[i];
    }
}

}  // namespace
}  // namespace dolvanik::test
