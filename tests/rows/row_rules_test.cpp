// The window-free rules behind the result list's commands: the row order of a header click or
// of the marking command, the marking rule, and the clipboard text.
#include <gtest/gtest.h>

#include <algorithm>

#include "rows/clipboard_text.h"
#include "rows/marking.h"
#include "rows/row_order.h"
#include "tests/support/compare_entries.h"

namespace dolvanik {
namespace {

// Checks the rules behind the list's commands without any window: the order that CompareRows gives
// for each column and direction, the result of SelectedAfterMarking for a row's state and its
// earlier selection, and the text and count from BuildClipText. Row makes a CompareEntry whose
// name goes through test::KeepName, with sizes and times left at 0 unless they are given.
// Descending order comes from a SortDirections whose factor array is filled with -1. That flips
// the sign for columns 0 to 5, leaves column 6 equal, and has no effect on kMarkedFirst.
CompareEntry Row(const std::string& name, uint32_t state, int64_t size1 = 0, int64_t time1 = 0,
                 int64_t size2 = 0, int64_t time2 = 0) {
    CompareEntry e;
    e.name = test::KeepName(name);
    e.state = state;
    e.size1 = size1;
    e.time1 = time1;
    e.size2 = size2;
    e.time2 = time2;
    return e;
}

// Only the sign of a comparison is checked, so each result is reduced to -1, 0 or 1 before it is
// compared with the expected value.
int Sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

struct OrderCase {
    const char* what;
    CompareEntry a;
    CompareEntry b;
    int column;
    int expectedAscending;  // sign of CompareRows with factor +1
};

TEST(CompareRows, RanksByEachColumnWithItsTieBreaks) {
    const uint32_t both = kInDir1 | kInDir2;
    const CompareEntry flagOne = Row("x", kInDir1 | kFlagOnlyDir1);
    const CompareEntry flagOlder = Row("x", both | kFlagOlder);
    const CompareEntry flagEqual = Row("x", both | kFlagEqual);
    CompareEntry noFlag = Row("x", kInDir1);
    const std::vector<OrderCase> cases = {
        {"names differing in case rank equal", Row("abc.txt", both), Row("ABC.TXT", both), 1, 0},
        {"underscore before folded letters", Row("_x.txt", both), Row("Ax.txt", both), 1, -1},
        {"non-ASCII letters are not folded", Row("\xc3\x84", both), Row("\xc3\xa4", both), 1, -1},
        {"a prefix ranks first", Row("ab", both), Row("abc", both), 1, -1},
        {"flag 1 before 1<2D", flagOne, flagOlder, 0, -1},
        {"1<2D before =", flagOlder, flagEqual, 0, -1},
        {"no flag first", noFlag, flagOne, 0, -1},
        {"smaller size first", Row("a", both, 5), Row("b", both, 7), 2, -1},
        {"sizes beyond 32 bits", Row("a", both, 1), Row("b", both, (int64_t{1} << 32) + 1), 2, -1},
        {"absent side before an empty file", Row("a", kInDir2), Row("b", both, 0), 2, -1},
        {"earlier time first", Row("a", both, 0, 100), Row("b", both, 0, 200), 3, -1},
        {"absent before time 0", Row("a", kInDir2), Row("b", both, 0, 0), 3, -1},
        {"size 2 with presence bit 2", Row("a", kInDir1), Row("b", both, 0, 0, 0), 4, -1},
        {"later time 2 last", Row("a", both, 0, 0, 0, 300), Row("b", both, 0, 0, 0, 200), 5, 1},
        {"unknown column ranks equal", Row("a", both, 1), Row("b", both, 2), 6, 0},
    };
    SortDirections ascending;
    SortDirections descending;
    descending.factor.fill(-1);
    for (const OrderCase& c : cases) {
        EXPECT_EQ(Sign(CompareRows(c.a, c.b, c.column, ascending)), c.expectedAscending) << c.what;
        // With factor -1, columns 0 to 5 give the opposite sign: "smaller size first" is -1
        // ascending and 1 descending. Any other column is expected to stay 0.
        EXPECT_EQ(Sign(CompareRows(c.a, c.b, c.column, descending)),
                  c.column >= 0 && c.column <= 5 ? -c.expectedAscending : 0)
            << c.what << " (descending)";
    }
}

TEST(CompareRows, MarkedFirstUsesNoFactor) {
    CompareEntry marked = Row("m", kInDir1);
    marked.marked = 1;
    CompareEntry plain = Row("p", kInDir1);
    SortDirections descending;
    descending.factor.fill(-1);
    // The marked row still comes first although every factor is -1.
    EXPECT_LT(CompareRows(marked, plain, kMarkedFirst, descending), 0);
    EXPECT_GT(CompareRows(plain, marked, kMarkedFirst, descending), 0);
    EXPECT_EQ(CompareRows(plain, plain, kMarkedFirst, descending), 0);
}

TEST(SelectedAfterMarking, SelectsByFlagKeepsHandMarksAndClearsOnRequest) {
    const uint32_t both = kInDir1 | kInDir2;
    struct Case {
        const char* what;
        uint32_t state;
        bool before;
        MarkChoices choices;
        bool expected;
    };
    // clearOnly and everything are given as six positional choices. A hand mark on an "=" row
    // stays under defaults, and is removed only under clearOnly.
    MarkChoices defaults;
    MarkChoices clearOnly{false, false, false, false, true, true};
    MarkChoices everything{true, true, true, true, false, true};
    const std::vector<Case> cases = {
        {"<> by default", both | kFlagUnequal, false, defaults, true},
        {"<> not read, by default", both | kFlagUnequal | kContentUnreadable, false, defaults,
         true},
        {"1 by default", kInDir1 | kFlagOnlyDir1, false, defaults, true},
        {"= never", both | kFlagEqual, false, everything, false},
        {"2 never", kInDir2 | kFlagOnlyDir2, false, everything, false},
        {"1<2D only when chosen", both | kFlagOlder, false, defaults, false},
        {"1<2D when chosen", both | kFlagOlder, false, everything, true},
        {"2<1D when chosen", both | kFlagNewer, false, everything, true},
        {"a hand mark stays", both | kFlagEqual, true, defaults, true},
        {"clearing removes a hand mark", both | kFlagEqual, true, clearOnly, false},
        {"clearing then marking", both | kFlagUnequal, true,
         MarkChoices{true, false, false, false, true, true}, true},
    };
    // Each case feeds in the row's state, whether it was selected before, and the choices, and
    // compares the new selection with the expected one.
    for (const Case& c : cases) {
        EXPECT_EQ(SelectedAfterMarking(c.state, c.before, c.choices), c.expected) << c.what;
    }
}

TEST(BuildClipText, TakesEachRowOnceInListOrderWithItsDirectory) {
    CompareEntry a = Row("a.txt", kInDir1 | kInDir2);
    CompareEntry b = Row("sub/b.txt", kInDir2);
    CompareEntry c = Row("c.txt", kInDir1);
    // Each ClipRow pairs an entry with a selection bit. c is not selected, so it is left out of
    // every text below.
    const std::vector<ClipRow> rows = {{&a, true}, {&b, true}, {&c, false}};

    // With default choices, only the names of the selected rows are written, one per line, and
    // count is 2. Neither directory appears in the text.
    ClipText marked = BuildClipText(rows, ClipChoices{}, "/d1/", "/d2");
    EXPECT_EQ(marked.text, "a.txt\nsub/b.txt\n");
    EXPECT_EQ(marked.count, 2);

    // "/d1/" already ends with a slash and is put in front of a.txt as it is. "/d2" gets a '/'
    // before "sub/b.txt", which gives "/d2/sub/b.txt".
    ClipChoices withDirs{true, false, true, true};
    ClipText full = BuildClipText(rows, withDirs, "/d1/", "/d2");
    // a is selected and in directory 2, and still comes once, with directory 1 in front.
    EXPECT_EQ(full.text, "/d1/a.txt\n/d2/sub/b.txt\n");

    // With every choice off, no row is taken: the text is empty and the count is 0.
    ClipText none = BuildClipText(rows, ClipChoices{false, false, false, false}, "/d1/", "/d2/");
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(none.count, 0);
}

}  // namespace
}  // namespace dolvanik
