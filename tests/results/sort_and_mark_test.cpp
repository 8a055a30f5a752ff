// Sorting by header clicks and the marking dialog, on the rows of a real comparison run.
#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <algorithm>

#include "app/dolvanik_doc.h"
#include "result_test_support.h"
#include "results/dlg_markieren.h"
#include "results/dolvanik_view.h"
#include "rows/row_order.h"
#include "ui/command_ids.h"

namespace dolvanik::test {
namespace {

// --- Sorting -------------------------------------------------------------------------------

struct SortCase {
    int column;
    int cellShown;  // the column whose cells show the order
    std::vector<std::string> ascending;
};

const SortCase kSortCases[] = {
    // "=" is shared by two rows, whose order among themselves is free.
    {0, 0, {"1", "1<2D", "2", "2<1D", "<>", "=", "="}},
    // Letters folded to lower case: "Newer" between "diff" and "older".
    {1,
     1,
     {"diff.txt", "Newer.txt", "older.txt", "only1.txt", "only2.txt", "same.txt", "sub/deep.txt"}},
    // Absent from directory 1 counts as size 0 and time 0.
    {2,
     1,
     {"only2.txt", "only1.txt", "diff.txt", "same.txt", "sub/deep.txt", "Newer.txt", "older.txt"}},
    {3,
     1,
     {"only2.txt", "older.txt", "same.txt", "sub/deep.txt", "diff.txt", "only1.txt", "Newer.txt"}},
    {4,
     1,
     {"only1.txt", "only2.txt", "diff.txt", "same.txt", "sub/deep.txt", "Newer.txt", "older.txt"}},
    {5,
     1,
     {"only1.txt", "same.txt", "sub/deep.txt", "diff.txt", "older.txt", "Newer.txt", "only2.txt"}},
};

std::vector<std::string> Reversed(std::vector<std::string> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

TEST_F(ResultTest, HeaderClicksSortEachColumnBothWaysAndKeepTheirDirectionAcrossRuns) {
    // A new run shows the rows in the order they were read, or, with the setting, as the last
    // sort by a column left them.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "sort kept" : "scan order");
        WriteProfile(keep ? "[Parameter]\nSortierungBehalten=1\n" : "");
        dialogs.shown.clear();  // the summary of the previous pass
        Trees trees;
        StartAndCompare(trees.one.Root(), trees.two.Root());
        wxListCtrl* list = View().GetListCtrl();
        // First click on each column: ascending, whatever was clicked before.
        for (const SortCase& c : kSortCases) {
            SCOPED_TRACE("first click on column " + std::to_string(c.column));
            ClickHeader(c.column);
            EXPECT_EQ(Column(c.cellShown), c.ascending);
        }
        // Second click on each, with the other columns clicked in between: descending.
        for (const SortCase& c : kSortCases) {
            SCOPED_TRACE("second click on column " + std::to_string(c.column));
            ClickHeader(c.column);
            EXPECT_EQ(Column(c.cellShown), Reversed(c.ascending));
            EXPECT_EQ(list->GetSortIndicator(), c.column);
            EXPECT_FALSE(list->IsAscendingSortIndicator());
        }
        const std::vector<std::string> readOrder = [&] {
            std::vector<std::string> names;
            for (const auto& entry : Doc().result.entries) names.emplace_back(entry->name);
            return names;
        }();
        Command(ids::kCompare);
        if (keep) {
            EXPECT_EQ(Column(kSortCases[5].cellShown), Reversed(kSortCases[5].ascending));
            EXPECT_EQ(list->GetSortIndicator(), 5);
            EXPECT_FALSE(list->IsAscendingSortIndicator());
        } else {
            EXPECT_EQ(Names(), readOrder);
            EXPECT_EQ(list->GetSortIndicator(), -1);
        }
        // The next click on each column is its third, ascending again.
        for (const SortCase& c : kSortCases) {
            SCOPED_TRACE("third click on column " + std::to_string(c.column));
            ClickHeader(c.column);
            EXPECT_EQ(Column(c.cellShown), c.ascending);
            EXPECT_EQ(list->GetSortIndicator(), c.column);
            EXPECT_TRUE(list->IsAscendingSortIndicator());
        }
        // The rows' records are not reordered by any of this.
        std::vector<std::string> names;
        for (const auto& entry : Doc().result.entries) names.emplace_back(entry->name);
        EXPECT_EQ(names, readOrder);
        Stop();
    }
}

TEST_F(ResultTest, TheSelectionMovesWithItsRows) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    Select("diff.txt");
    Select("only2.txt");
    Select("older.txt");
    ClickHeader(2);  // size 1 ascending: only2 first, older last
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"only2.txt", "diff.txt", "older.txt"}));
    EXPECT_EQ(View().CountSelectedRows(), 3);
    ClickHeader(2);
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"older.txt", "diff.txt", "only2.txt"}));
    EXPECT_EQ(View().CountSelectedRows(), 3);
}

// --- Marking -------------------------------------------------------------------------------

struct MarkCase {
    const char* what;
    std::vector<std::string> handSelected;  // selected before the command
    std::map<int, bool> ticks;              // check boxes changed in the dialog
    int answer;                             // wxID_OK or wxID_CANCEL
    std::set<std::string> selectedAfter;    // also the rows whose `marked` is set
    bool onTop;                             // the selected rows stand above the others
};

void PrintTo(const MarkCase& c, std::ostream* out) {
    *out << c.what;
}

class MarkTest : public ResultTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTest, MarksByFlag) {
    const MarkCase& c = GetParam();
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ClickHeader(1);  // by name, so that "unchanged order" has a meaning
    const std::vector<std::string> orderBefore = Names();
    for (const auto& name : c.handSelected) Select(name);
    int directions[kColumnCount];
    std::copy(std::begin(CDolvanikView::sortDirection), std::end(CDolvanikView::sortDirection),
              directions);

    std::map<int, bool> initial;
    dialogs.answer = [&](wxDialog* dialog) {
        EXPECT_NE(dynamic_cast<CDlgMarkieren*>(dialog), nullptr);
        dialog->InitDialog();  // as when it is shown
        for (int id : {CDlgMarkieren::kUnequal, CDlgMarkieren::kOnlyInSource,
                       CDlgMarkieren::kSourceNewer, CDlgMarkieren::kSourceOlder,
                       CDlgMarkieren::kMarkedToTop, CDlgMarkieren::kClearFirst}) {
            initial[id] = IsChecked(dialog, id);
        }
        for (const auto& [id, value] : c.ticks) Tick(dialog, id, value);
        if (c.answer == wxID_OK) dialog->TransferDataFromWindow();
        return c.answer;
    };
    Command(ids::kMarkRecords);

    EXPECT_EQ(initial, (std::map<int, bool>{{CDlgMarkieren::kUnequal, true},
                                            {CDlgMarkieren::kOnlyInSource, true},
                                            {CDlgMarkieren::kSourceNewer, false},
                                            {CDlgMarkieren::kSourceOlder, false},
                                            {CDlgMarkieren::kMarkedToTop, true},
                                            {CDlgMarkieren::kClearFirst, false}}));
    const std::vector<std::string> selected = SelectedNames();
    EXPECT_EQ(std::set<std::string>(selected.begin(), selected.end()), c.selectedAfter);
    if (c.answer == wxID_OK) {
        EXPECT_EQ(MarkedNames(), c.selectedAfter);
    } else {
        EXPECT_TRUE(MarkedNames().empty());
    }
    if (c.onTop) {
        const std::vector<std::string> names = Names();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + c.selectedAfter.size()),
                  c.selectedAfter);
    } else {
        EXPECT_EQ(Names(), orderBefore);
    }
    EXPECT_TRUE(std::equal(std::begin(directions), std::end(directions),
                           std::begin(CDolvanikView::sortDirection)));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, MarkTest,
    ::testing::Values(
        MarkCase{"Defaults", {}, {}, wxID_OK, {"diff.txt", "only1.txt"}, true},
        MarkCase{"HandSelectedRowStays",
                 {"same.txt"},
                 {},
                 wxID_OK,
                 {"diff.txt", "only1.txt", "same.txt"},
                 true},
        MarkCase{"EveryFlagBoxNeverEqualOrOnlyInTarget",
                 {},
                 {{CDlgMarkieren::kSourceNewer, true}, {CDlgMarkieren::kSourceOlder, true}},
                 wxID_OK,
                 {"diff.txt", "only1.txt", "Newer.txt", "older.txt"},
                 true},
        MarkCase{"NotToTheTop",
                 {},
                 {{CDlgMarkieren::kMarkedToTop, false}},
                 wxID_OK,
                 {"diff.txt", "only1.txt"},
                 false},
        MarkCase{"ClearingOnly",
                 {"same.txt", "only2.txt"},
                 {{CDlgMarkieren::kUnequal, false},
                  {CDlgMarkieren::kOnlyInSource, false},
                  {CDlgMarkieren::kClearFirst, true}},
                 wxID_OK,
                 {},
                 true},
        MarkCase{"ClearingThenMarking",
                 {"same.txt"},
                 {{CDlgMarkieren::kClearFirst, true}},
                 wxID_OK,
                 {"diff.txt", "only1.txt"},
                 true},
        MarkCase{"CancelChangesNothing",
                 {"same.txt"},
                 {{CDlgMarkieren::kClearFirst, true}, {CDlgMarkieren::kSourceOlder, true}},
                 wxID_CANCEL,
                 {"same.txt"},
                 false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ResultTest, MarkedValuesStayWhenTheSelectionChangesByHand) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    dialogs.answer = [](wxDialog*) { return wxID_OK; };
    Command(ids::kMarkRecords);
    EXPECT_EQ(MarkedNames(), (std::set<std::string>{"diff.txt", "only1.txt"}));
    // A hand change afterwards: the marked-first order still goes by the last marking.
    View().GetListCtrl()->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    Select("same.txt");
    ClickHeader(1);
    View().SortRows(kMarkedFirst);
    const std::vector<std::string> names = Names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2),
              (std::set<std::string>{"diff.txt", "only1.txt"}));
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"same.txt"});
    EXPECT_EQ(MarkedNames(), (std::set<std::string>{"diff.txt", "only1.txt"}));
    // Marked first is no column's order: the header shows none, and a new run keeps the order
    // of the scan.
    EXPECT_EQ(View().GetListCtrl()->GetSortIndicator(), -1);
    Command(ids::kCompare);
    std::vector<std::string> readOrder;
    for (const auto& entry : Doc().result.entries) readOrder.emplace_back(entry->name);
    EXPECT_EQ(Names(), readOrder);
}

}  // namespace
}  // namespace dolvanik::test
