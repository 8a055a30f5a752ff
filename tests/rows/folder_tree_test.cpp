// The tree of folders built from the records: which folders there are, what each holds, in
// which order, and how many of its files differ.
#include "rows/folder_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/record_storage.h"

namespace dolvanik {
namespace {

// Builds a FolderTree from records that are each a name and a state, then checks it by printing it
// as indented text with Dump and comparing that text with one expected string per case. Dump
// starts at kRoot and treats the subfolders of a folder as a run of consecutive indices from
// FirstChild, and its files as a run from FirstFile. It checks that Parent and FolderOfFile lead
// back to the folder being printed. The second test looks up folders by name with FindChild, reads
// their Path, and then builds a second time on the same tree.
constexpr uint32_t kBoth = kInDir1 | kInDir2;
constexpr uint32_t kEqual = kBoth | kFlagEqual;
constexpr uint32_t kUnequal = kBoth | kFlagUnequal;
constexpr uint32_t kOnly1 = kInDir1 | kFlagOnlyDir1;
constexpr uint32_t kOnly2 = kInDir2 | kFlagOnlyDir2;

// The test's own name and state pair, copied into a CompareEntry before the build.
struct Record {
    std::string name;
    uint32_t state;
};

// The tree as text: a folder as "name/ differing of total" with its subfolders and then its
// files indented below it, a file as its name.
void Dump(const FolderTree& tree, uint32_t folder, const std::string& indent, std::string& out) {
    // Differing and Total cover the whole subtree, not only the folder's own files: in the nested
    // case "a/ 2 of 3" counts top.txt, mid.txt in b and deep.txt in c.
    out += indent + std::string(tree.Name(folder)) + "/ " + std::to_string(tree.Differing(folder)) +
           " of " + std::to_string(tree.Total(folder)) + "\n";
    // The bound is recomputed on every pass, but it stays FirstChild plus ChildCount, so the
    // subfolders of a folder form one unbroken block of indices.
    for (uint32_t child = tree.FirstChild(folder);
         child < tree.FirstChild(folder) + tree.ChildCount(folder); ++child) {
        EXPECT_EQ(tree.Parent(child), folder);
        Dump(tree, child, indent + "  ", out);
    }
    for (uint32_t at = tree.FirstFile(folder);
         at < tree.FirstFile(folder) + tree.FileCountIn(folder); ++at) {
        EXPECT_EQ(tree.FolderOfFile(at), folder) << tree.File(at)->name;
        const std::string_view name = tree.File(at)->name;
        // Only the part after the last '/' is printed. When a name has no '/', rfind gives npos,
        // and npos + 1 wraps to 0, so "z.txt" is kept whole, while "a/b/mid.txt" prints as
        // "mid.txt".
        out += indent + "  " + std::string(name.substr(name.rfind('/') + 1)) + "\n";
    }
}

struct TreeCase {
    const char* what;
    std::vector<Record> records;
    const char* expected;
};

TEST(FolderTree, FoldersFilesOrderAndCounts) {
    const std::vector<TreeCase> cases = {
        {"no records: the root alone", {}, "/ 0 of 0\n"},
        {"nested folders count their subfolders' files",
         {{"a/b/c/deep.txt", kUnequal},
          {"a/top.txt", kEqual},
          {"a/b/mid.txt", kOnly1},
          {"z.txt", kEqual}},
         "/ 2 of 4\n"
         "  a/ 2 of 3\n"
         "    b/ 2 of 2\n"
         "      c/ 1 of 1\n"
         "        deep.txt\n"
         "      mid.txt\n"
         "    top.txt\n"
         "  z.txt\n"},
        {"records only in directory 1 or only in directory 2 differ",
         {{"d/one", kOnly1}, {"d/two", kOnly2}, {"d/same", kEqual}},
         "/ 2 of 3\n"
         "  d/ 2 of 3\n"
         "    one\n"
         "    same\n"
         "    two\n"},
        {"a file and a folder of the same name",
         {{"x", kOnly1}, {"x/y", kOnly2}},
         "/ 2 of 2\n"
         "  x/ 1 of 1\n"
         "    y\n"
         "  x\n"},
        {"names differing only in case are two, side by side, capitals first",
         {{"sub/b.txt", kEqual},
          {"SUB/a.txt", kOnly2},
          {"sub/A.txt", kOnly1},
          {"sub/a.txt", kOnly2},
          {"Sub/c.txt", kEqual}},
         "/ 3 of 5\n"
         "  SUB/ 1 of 1\n"
         "    a.txt\n"
         "  Sub/ 0 of 1\n"
         "    c.txt\n"
         "  sub/ 2 of 3\n"
         "    A.txt\n"
         "    a.txt\n"
         "    b.txt\n"},
        {"names are sorted as the name column sorts: letters without case, then bytes",
         {{"b", kEqual}, {"_a", kEqual}, {"B2", kEqual}, {"a10", kEqual}, {"a2", kEqual}},
         "/ 0 of 5\n"
         "  _a\n"
         "  a10\n"
         "  a2\n"
         "  b\n"
         "  B2\n"},
        {"bytes that are not UTF-8 are kept and sorted as bytes",
         {{"d\xff/f\xfe.txt", kUnequal}, {"d\xff/f.txt", kEqual}, {"d\xc3\xa4/x", kEqual}},
         "/ 1 of 3\n"
         "  d\xc3\xa4/ 0 of 1\n"
         "    x\n"
         "  d\xff/ 1 of 2\n"
         "    f.txt\n"
         "    f\xfe.txt\n"},
        {"a folder met again after others keeps all its files",
         {{"p/1", kEqual}, {"q/1", kEqual}, {"p/2", kUnequal}, {"p/r/3", kEqual}, {"q/4", kOnly1}},
         "/ 2 of 5\n"
         "  p/ 1 of 3\n"
         "    r/ 0 of 1\n"
         "      3\n"
         "    1\n"
         "    2\n"
         "  q/ 1 of 2\n"
         "    1\n"
         "    4\n"},
        {"a record without flag counts as differing",
         {{"n/x", kBoth}},
         "/ 1 of 1\n"
         "  n/ 1 of 1\n"
         "    x\n"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordStorage storage;
        // entries is sized once and never grows, so the addresses pushed into records stay valid
        // through the build.
        std::vector<CompareEntry> entries(c.records.size());
        std::vector<CompareEntry*> records;
        for (size_t i = 0; i < c.records.size(); ++i) {
            // storage is declared before tree, so it outlives the tree within each pass of the
            // loop.
            entries[i].name = storage.KeepName(c.records[i].name);
            entries[i].state = c.records[i].state;
            records.push_back(&entries[i]);
        }
        FolderTree tree;
        tree.Build(records);
        std::string dump;
        Dump(tree, FolderTree::kRoot, "", dump);
        EXPECT_EQ(dump, c.expected);
        // Every record becomes exactly one file, even when a file and a folder share a name, as
        // with "x" and "x/y".
        EXPECT_EQ(tree.FileCount(), c.records.size());
    }
}

TEST(FolderTree, PathsAndLookUpOfSubfolders) {
    RecordStorage storage;
    std::vector<CompareEntry> entries(3);
    const char* names[] = {"a/b/c/f", "a/B/g", "h"};
    std::vector<CompareEntry*> records;
    for (size_t i = 0; i < 3; ++i) {
        entries[i].name = storage.KeepName(names[i]);
        records.push_back(&entries[i]);
    }
    FolderTree tree;
    tree.Build(records);
    const uint32_t a = tree.FindChild(FolderTree::kRoot, "a");
    // FindChild returns kRoot for a name it does not find, as the lookup of "c" under a shows, so
    // the assertion stops the test before kRoot could be used as a parent.
    ASSERT_NE(a, FolderTree::kRoot);
    const uint32_t b = tree.FindChild(a, "b");
    ASSERT_NE(b, FolderTree::kRoot);
    EXPECT_EQ(tree.Path(tree.FindChild(b, "c")), "a/b/c");
    // The lookup is case-sensitive: "B" and "b" under a are two folders, each with its own path.
    EXPECT_EQ(tree.Path(tree.FindChild(a, "B")), "a/B");
    EXPECT_EQ(tree.FindChild(a, "c"), FolderTree::kRoot);
    EXPECT_EQ(tree.Path(FolderTree::kRoot), "");

    // A second build replaces the first.
    tree.Build(std::vector<CompareEntry*>{records[2]});
    // Only "h" is left after the second build. That is a file directly in the root, so the single
    // folder counted is the root itself.
    EXPECT_EQ(tree.FolderCount(), 1u);
    EXPECT_EQ(tree.FileCount(), 1u);
}

}  // namespace
}  // namespace dolvanik
