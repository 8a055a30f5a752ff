// Records compared again after the files changed: each record takes what its two files are now,
// with the flag a new run would give it, and leaves the result when both files are gone.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "engine_fixture.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "tests/support/expected_texts.h"
#include "tests/support/subprocess.h"

namespace dolvanik::test {
namespace {

constexpr int64_t kLater = kFixtureTime + 10;

struct RecompareCase {
    const char* label;
    std::function<void(TwoTrees&)> before;  // the trees of the run
    std::function<void(TwoTrees&)> change;  // what happens to them afterwards
    uint32_t state;                         // of the record afterwards; 0: it left the result
    int64_t size1, time1, size2, time2;
};

void PrintTo(const RecompareCase& c, std::ostream* out) {
    *out << c.label;
}

void Nothing(TwoTrees&) {}
void EqualPair(TwoTrees& t) {
    t.PutBoth("f.txt", "abcd");
}

const RecompareCase kCases[] = {
    {"Unchanged", EqualPair, Nothing, 0x83, 4, kFixtureTime, 4, kFixtureTime},
    {"CopiedOver",
     [](TwoTrees& t) {
         t.Put(1, "f.txt", "new", kLater);
         t.Put(2, "f.txt", "older");
     },
     [](TwoTrees& t) { t.Put(2, "f.txt", "new", kLater); }, 0x83, 3, kLater, 3, kLater},
    {"OnlyInDir1ThenCopied", [](TwoTrees& t) { t.Put(1, "f.txt", "abcd"); },
     [](TwoTrees& t) { t.Put(2, "f.txt", "abcd"); }, 0x83, 4, kFixtureTime, 4, kFixtureTime},
    {"OneSideChangedSize", EqualPair, [](TwoTrees& t) { t.Put(2, "f.txt", "abcde"); }, 0x43, 4,
     kFixtureTime, 5, kFixtureTime},
    {"OneSideChangedTime", EqualPair, [](TwoTrees& t) { t.Put(2, "f.txt", "abcd", kLater); }, 0x13,
     4, kFixtureTime, 4, kLater},
    {"OneSideChangedContent", EqualPair, [](TwoTrees& t) { t.Put(1, "f.txt", "abce"); }, 0x43, 4,
     kFixtureTime, 4, kFixtureTime},
    {"Dir1Removed", EqualPair, [](TwoTrees& t) { ::unlink(t.Path(1, "f.txt").c_str()); }, 0x202, 0,
     0, 4, kFixtureTime},
    {"Dir2Removed", EqualPair, [](TwoTrees& t) { ::unlink(t.Path(2, "f.txt").c_str()); }, 0x101, 4,
     kFixtureTime, 0, 0},
    {"BothRemoved", EqualPair,
     [](TwoTrees& t) {
         ::unlink(t.Path(1, "f.txt").c_str());
         ::unlink(t.Path(2, "f.txt").c_str());
     },
     0, 0, 0, 0, 0},
    {"DirectoryInPlaceOfTheFile", EqualPair,
     [](TwoTrees& t) {
         ::unlink(t.Path(2, "f.txt").c_str());
         MakeDirs(t.Path(2, "f.txt/"));
     },
     0x101, 4, kFixtureTime, 0, 0},
    {"DanglingLinkInPlaceOfTheFile", EqualPair,
     [](TwoTrees& t) {
         ::unlink(t.Path(1, "f.txt").c_str());
         MakeSymlink("nowhere", t.Path(1, "f.txt"));
     },
     0x202, 0, 0, 4, kFixtureTime},
};

class RecompareRules : public ::testing::TestWithParam<std::tuple<RecompareCase, int>> {};

TEST_P(RecompareRules, RecordTakesWhatItsFilesAreNow) {
    const auto& [c, algorithm] = GetParam();
    TwoTrees trees;
    trees.host.settings.Vergleichsalgorithmus = algorithm;
    c.before(trees);
    trees.Run();
    ASSERT_EQ(trees.result.entries.size(), 1u);
    CompareEntry* record = trees.result.entries[0];
    c.change(trees);

    const RecompareOutcome outcome =
        trees.document.Recompare(trees.result, {record}, trees.host.settings);
    EXPECT_EQ(outcome.compared, 1);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_TRUE(trees.host.messages.empty());
    if (c.state == 0) {
        EXPECT_TRUE(trees.result.entries.empty());
        EXPECT_EQ(outcome.removed, std::vector<const CompareEntry*>{record});
        return;
    }
    ASSERT_EQ(trees.result.entries.size(), 1u);
    EXPECT_TRUE(outcome.removed.empty());
    EXPECT_EQ(record->state, c.state);
    EXPECT_EQ(record->size1, c.size1);
    EXPECT_EQ(record->time1, c.time1);
    EXPECT_EQ(record->size2, c.size2);
    EXPECT_EQ(record->time2, c.time2);
    // The index finds directory 1's records, and only those.
    EXPECT_EQ(trees.result.FindEntry("f.txt"), (c.state & kInDir1) != 0 ? record : nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothAlgorithms, RecompareRules,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(0, 1)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) + "_algorithm" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Only the records asked for change; the others keep their flags though their files changed.
TEST(Recompare, OnlyTheRecordsAskedForChange) {
    TwoTrees trees;
    trees.Put(1, "a.txt", "a");
    trees.Put(1, "b.txt", "b");
    trees.Run();
    CompareEntry* a = trees.result.FindEntry("a.txt");
    CompareEntry* b = trees.result.FindEntry("b.txt");
    trees.Put(2, "a.txt", "a");
    trees.Put(2, "b.txt", "b");
    trees.document.Recompare(trees.result, {a}, trees.host.settings);
    EXPECT_EQ(a->state, 0x83u);
    EXPECT_EQ(b->state, 0x101u);
}

// A pair that could not be read before loses its mark and its failure once it reads; one that
// can no longer be read gets them.
TEST(Recompare, TheUnreadableMarkFollowsTheContent) {
    TwoTrees trees;
    trees.PutBoth("f.txt", "abcd");
    trees.Run();
    CompareEntry* record = trees.result.entries[0];
    trees.result.ClearFlag(*record);
    trees.result.SetUnreadable(*record, "gone while read");
    trees.document.Recompare(trees.result, {record}, trees.host.settings);
    EXPECT_EQ(record->state, 0x83u);
    EXPECT_EQ(trees.result.FailureOf(*record), "");

    // A fifo of the same name reads as a file of size 0: paired with an empty file it is read,
    // and refused.
    trees.Put(1, "f.txt", "");
    ::unlink(trees.Path(2, "f.txt").c_str());
    MakeFifo(trees.Path(2, "f.txt"));
    trees.document.Recompare(trees.result, {record}, trees.host.settings);
    EXPECT_EQ(record->state, kInDir1 | kInDir2 | kFlagUnequal | kContentUnreadable);
    EXPECT_EQ(trees.result.FailureOf(*record), NotRegularText(trees.Path(2, "f.txt")));
    EXPECT_EQ(trees.host.messages,
              std::vector<std::string>{NotRegularText(trees.Path(2, "f.txt"))});
}

// A file only in directory 1, copied into a directory that directory 2 spells otherwise, is
// found where the copy put it, and the record keeps that spelling for directory 2.
TEST(Recompare, TheCopysSpellingFindsTheFileInDirectory2) {
    TwoTrees trees;
    trees.Put(1, "Sub/a.txt", "abcd");
    MakeDirs(trees.Path(2, "SUB/"));
    trees.Run();
    CompareEntry* record = trees.result.entries[0];
    trees.Put(2, "SUB/a.txt", "abcd");
    trees.document.Recompare(trees.result, {record}, trees.host.settings,
                             [](const CompareEntry& entry) {
                                 EXPECT_EQ(entry.name, "Sub/a.txt");
                                 return std::string("SUB/a.txt");
                             });
    EXPECT_EQ(record->state, 0x83u | kSecondSpelling);
    EXPECT_EQ(record->name, "Sub/a.txt");
    EXPECT_EQ(record->name2(), "SUB/a.txt");
    // Gone from directory 2 again: no spelling of it is kept.
    ::unlink(trees.Path(2, "SUB/a.txt").c_str());
    trees.document.Recompare(trees.result, {record}, trees.host.settings);
    EXPECT_EQ(record->state, 0x101u);
    EXPECT_EQ(record->name2(), "");
}

// Files the system will not look up (here loops of links) are kept as they were: a record does
// not leave the list for a reason other than its files being gone. One message, logged, names
// the first and counts the others.
TEST(Recompare, FilesThatCannotBeLookedUpAreToldOnceAndKept) {
    for (const int loops : {1, 3}) {
        SCOPED_TRACE(loops);
        TwoTrees trees;
        std::vector<std::string> names;
        for (int i = 0; i < loops; ++i) names.push_back("f" + std::to_string(i) + ".txt");
        for (const std::string& name : names) trees.PutBoth(name, "abcd");
        trees.Run();
        std::vector<CompareEntry*> records;
        for (const std::string& name : names) {
            records.push_back(trees.result.FindEntry(name));
            ::unlink(trees.Path(2, name).c_str());
            MakeSymlink(name + ".loop", trees.Path(2, name));
            MakeSymlink(name, trees.Path(2, name + ".loop"));
        }
        const RecompareOutcome outcome =
            trees.document.Recompare(trees.result, records, trees.host.settings);
        EXPECT_EQ(outcome.failed, loops);
        EXPECT_EQ(outcome.compared, 0);
        for (const CompareEntry* record : records) EXPECT_EQ(record->state, 0x83u);
        std::string expected = res::Format<res::IDS_RECOMPARE_FAILED>(trees.Path(2, names[0]),
                                                                      FormatSystemError(ELOOP));
        if (loops > 1) expected += "\nEbenso weitere Dateien: " + std::to_string(loops - 1);
        EXPECT_EQ(trees.host.messages, std::vector<std::string>{expected});
        EXPECT_EQ(trees.host.logLines, std::vector<std::string>{expected});
    }
}

// Escape stops before the next record: the records not reached keep what they had.
TEST(Recompare, EscapeLeavesTheRecordsNotReached) {
    TwoTrees trees;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) trees.Put(1, name, "x");
    trees.Run();
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) trees.Put(2, name, "x");
    std::vector<CompareEntry*> records(trees.result.entries.begin(), trees.result.entries.end());
    // Three polls while the files are looked up, then one before each record is settled.
    trees.host.escapeAtPoll = trees.host.polls + 5;
    const RecompareOutcome outcome =
        trees.document.Recompare(trees.result, records, trees.host.settings);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.compared, 1);
    EXPECT_EQ(records[0]->state, 0x83u);
    EXPECT_EQ(records[1]->state, 0x101u);
    EXPECT_EQ(records[2]->state, 0x101u);
}

// A file its owner may no longer read, re-compared by a user without rights: "<>" with the mark
// of an unreadable pair, and the open failure told.
TEST(Recompare, AFileNowUnreadableIsMarkedAsSuch) {
    TwoTrees trees;
    trees.PutBoth("f.txt", "abcd");
    trees.Run();
    CompareEntry* record = trees.result.entries[0];
    Chmod(trees.Path(2, "f.txt"), 0);
    if (::geteuid() == 0 && ::getpwnam("nobody") == nullptr)
        GTEST_SKIP() << "running as root without a user \"nobody\" to read as";
    const std::optional<std::string> seen = RunInChild(60, [&]() -> std::string {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr || ::setgroups(0, nullptr) != 0 ||
                ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
                ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0) {
                return "cannot become nobody";
            }
        }
        trees.host.settings.Vergleichsalgorithmus = 1;
        trees.document.Recompare(trees.result, {record}, trees.host.settings);
        return std::to_string(record->state) + "|" +
               (trees.host.messages.empty() ? "" : trees.host.messages[0]);
    });
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen, std::to_string(kInDir1 | kInDir2 | kFlagUnequal | kContentUnreadable) + "|" +
                         OpenErrorText(trees.Path(2, "f.txt")));
}

}  // namespace
}  // namespace dolvanik::test
