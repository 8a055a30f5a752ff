// Copying the rows that the marking dialog marks by default, after a comparison of trees whose
// directories hold names that differ only in letter case: each file goes to the name it was
// listed under, and no other file of directory 2 is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "rows/marking.h"
#include "tests/engine/engine_fixture.h"
#include "transfer/transfer_run.h"

namespace dolvanik {
namespace {

// Host that drops log, name and progress output and keeps only the shown messages, so the test can
// require that no failure was reported.
class QuietTransferHost : public TransferHost {
  public:
    // Filled by ShowMessage in call order; it stays empty after a run without any failure.
    std::vector<std::string> messages;
    void WriteLog(const std::string&) override {}
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowCurrentName(const std::string&) override {}
    void SetProgress(int) override {}
};

// Every file below `dir`, by its relative name, with its content.
std::map<std::string, std::string> FilesBelow(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir)) {
        // Directories are skipped, so an empty directory left behind in directory 2 does not
        // appear in the compared map.
        if (!item.is_regular_file()) continue;
        // Keys keep the on-disk spelling of each component, so "SUB/x.txt" and "sub/y.txt" stay
        // two separate entries.
        files[std::filesystem::relative(item.path(), dir).string()] =
            test::ReadFile(item.path().string());
    }
    return files;
}

// A file created before the comparison: side 1 or 2 picks the tree, and the name may include a
// subdirectory.
struct PutFile {
    int side;
    const char* name;
    const char* content;
};

struct DefaultMarksCase {
    const char* label;
    std::vector<PutFile> files;
    // The whole content of directory 2 after the transfer, so any extra, missing or changed file
    // fails the comparison.
    std::map<std::string, std::string> dir2After;
};

void PrintTo(const DefaultMarksCase& c, std::ostream* os) {
    *os << c.label;
}

class CopyDefaultMarks : public ::testing::TestWithParam<DefaultMarksCase> {};

TEST_P(CopyDefaultMarks, ReplacesOnlyTheFileOfTheRow) {
    const DefaultMarksCase& c = GetParam();
    test::TwoTrees trees;
    for (const PutFile& f : c.files) trees.Put(f.side, f.name, f.content);
    // The comparison must have run so that result.entries is filled before the rows are chosen.
    trees.Run();

    std::vector<const CompareEntry*> rows;
    for (const CompareEntry* entry : trees.result.entries) {
        if (SelectedAfterMarking(entry->state, false, MarkChoices{})) rows.push_back(entry);
    }
    QuietTransferHost host;
    // The false argument copies instead of moving, from directory 1 into directory 2.
    TransferResult result = RunTransfer(rows, trees.Dir1(), trees.Dir2(), false, host);
    EXPECT_TRUE(host.messages.empty());
    // Each chosen row must be copied once; a skipped or failed row would make copiedNames shorter.
    EXPECT_EQ(result.copiedNames.size(), rows.size());
    EXPECT_EQ(FilesBelow(trees.Dir2()), c.dir2After);
}

// In "directory_renamed_in_case", Sub/in.txt pairs with SUB/in.txt, so "abc" replaces "abd" there,
// and new.txt goes into the existing SUB rather than a new Sub.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyDefaultMarks,
    ::testing::Values(
        DefaultMarksCase{"second_spelling_only_in_dir1",
                         {{1, "b.txt", "bee"}, {1, "B.txt", "BEE, big"}, {2, "b.txt", "bee"}},
                         {{"b.txt", "bee"}, {"B.txt", "BEE, big"}}},
        DefaultMarksCase{
            "edited_file_beside_its_case_twin",
            {{1, "A.txt", "upper"}, {1, "a.txt", "lower case"}, {2, "A.txt", "upper, edited"}},
            {{"A.txt", "upper"}, {"a.txt", "lower case"}}},
        DefaultMarksCase{"two_directory_spellings_in_dir1",
                         {{1, "Sub/in.txt", "in Sub, longer"},
                          {1, "sub/in.txt", "in sub"},
                          {2, "sub/in.txt", "in sub"}},
                         {{"Sub/in.txt", "in Sub, longer"}, {"sub/in.txt", "in sub"}}},
        DefaultMarksCase{"two_directory_spellings_in_dir2",
                         {{1, "Sub/new.txt", "new"}, {2, "SUB/x.txt", "x"}, {2, "sub/y.txt", "y"}},
                         {{"Sub/new.txt", "new"}, {"SUB/x.txt", "x"}, {"sub/y.txt", "y"}}},
        DefaultMarksCase{
            "directory_renamed_in_case",
            {{1, "Sub/in.txt", "abc"}, {1, "Sub/new.txt", "new"}, {2, "SUB/in.txt", "abd"}},
            {{"SUB/in.txt", "abc"}, {"SUB/new.txt", "new"}}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace dolvanik
