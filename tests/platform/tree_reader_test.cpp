// The reader that lists a tree ahead of the scan: what it hands out must be exactly what listing
// each directory in the walk's order would give, however far ahead its threads have read.
#include "platform/tree_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "tests/support/fixture_tree.h"

namespace dolvanik::test {
namespace {

using platform::DirEntryInfo;
using platform::TreeReader;

std::vector<std::string> Names(const std::vector<DirEntryInfo>& listing) {
    std::vector<std::string> names;
    for (const DirEntryInfo& entry : listing) names.push_back(entry.name);
    return names;
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

// A tree wide and deep enough that the walk and the helpers meet in every way: directories with
// many subdirectories, deep chains, empty directories, files beside directories.
void MakeTree(const TempDir& root) {
    for (int a = 0; a < 12; ++a) {
        const std::string top = "d" + std::to_string(a);
        WriteFile(root / (top + "/f.txt"), top);
        for (int b = 0; b < a % 4; ++b) {
            const std::string sub = top + "/s" + std::to_string(b);
            MakeDirs(root / sub);
            if (b == 1) WriteFile(root / (sub + "/deep/deeper/g.txt"), "g");
        }
    }
    MakeDirs(root / "empty");
    WriteFile(root / "top.txt", "t");
}

// Takes every directory from the reader in the walk's order, entering what the reader chose, and
// checks each listing against a direct one and each choice against `enter`. Returns the
// directories in the order taken.
std::vector<std::string> WalkAndCheck(const std::string& root, TreeReader& reader,
                                      const std::function<bool(const std::string&)>& enter) {
    std::vector<std::string> order;
    std::function<void(const std::string&)> walk = [&](const std::string& dir) {
        order.push_back(dir);
        std::vector<DirEntryInfo> taken;
        std::vector<std::string> chosen;
        EXPECT_EQ(reader.Take(dir, taken, chosen), 0) << dir;
        std::vector<DirEntryInfo> direct;
        EXPECT_EQ(platform::ListDirectory(root + dir + (dir.empty() ? "" : "/"), direct), 0);
        EXPECT_EQ(Names(taken), Names(direct)) << dir;
        std::vector<std::string> expected;
        for (const DirEntryInfo& entry : taken) {
            const std::string sub = Join(dir, entry.name);
            if ((entry.attributes & platform::kAttrDirectory) != 0 && enter(sub)) {
                expected.push_back(entry.name);
            }
        }
        EXPECT_EQ(chosen, expected) << dir;
        for (const std::string& name : chosen) walk(Join(dir, name));
    };
    walk("");
    return order;
}

TEST(TreeReader, HandsOutEachListingInTheWalksOrder) {
    TempDir root;
    MakeTree(root);
    const struct {
        const char* label;
        bool filtered;  // enter only the directories whose name does not end in "1"
    } cases[] = {{"every subdirectory", false}, {"a filter's choice", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto chosen = [&](const std::string& dir) {
            return !c.filtered || dir.empty() || dir.back() != '1';
        };
        TreeReader::EnterFilter filter;
        if (c.filtered) {
            filter = [&](const std::string& dir, const std::vector<DirEntryInfo>& listing) {
                std::vector<std::string> names;
                for (const DirEntryInfo& entry : listing) {
                    if ((entry.attributes & platform::kAttrDirectory) != 0 &&
                        chosen(Join(dir, entry.name))) {
                        names.push_back(entry.name);
                    }
                }
                return names;
            };
        }
        const uint64_t fallbacks = TreeReader::Fallbacks();
        for (int round = 0; round < 20; ++round) {  // the threads meet differently each time
            TreeReader reader(root.Path(), true, filter);
            const std::vector<std::string> order = WalkAndCheck(root.Path(), reader, chosen);
            EXPECT_EQ(order.size(), c.filtered ? 21u : 44u);
        }
        EXPECT_EQ(TreeReader::Fallbacks(), fallbacks);
    }
}

// A scan that stops early (a cancel) or asks out of order gets direct listings and leaves no
// thread behind; the reader's end does not wait for the rest of the tree.
TEST(TreeReader, StopsEarlyAndSurvivesAnOutOfOrderRequest) {
    TempDir root;
    MakeTree(root);
    std::vector<DirEntryInfo> listing;
    std::vector<std::string> enter;
    {
        TreeReader reader(root.Path(), true, nullptr);
        EXPECT_EQ(reader.Take("", listing, enter), 0);
    }
    const uint64_t fallbacks = TreeReader::Fallbacks();
    TreeReader reader(root.Path(), true, nullptr);
    EXPECT_EQ(reader.Take("d3", listing, enter), 0);
    EXPECT_EQ(TreeReader::Fallbacks(), fallbacks + 1);  // counted once, however often it asks
    EXPECT_EQ(Names(listing), ListNames(root / "d3"));
    EXPECT_EQ(reader.Take("", listing, enter), 0);
    EXPECT_EQ(Names(listing), ListNames(root.Path()));
    EXPECT_EQ(enter.size(), 13u) << "every subdirectory once the walk is given up";
    EXPECT_EQ(reader.Take("missing", listing, enter), ENOENT);
    EXPECT_TRUE(listing.empty());
    EXPECT_TRUE(enter.empty());
    EXPECT_EQ(TreeReader::Fallbacks(), fallbacks + 1);
}

}  // namespace
}  // namespace dolvanik::test
