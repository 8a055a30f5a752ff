// "Ansicht" > "Nur Unterschiede": the "=" rows hidden and shown again without a new run, and
// every command on the rows working on the rows shown.
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <algorithm>

#include "app/dolvanik_doc.h"
#include "frame/main_frame.h"
#include "frame/my_status_bar.h"
#include "result_test_support.h"
#include "results/dlg_clip.h"
#include "results/dlg_markieren.h"
#include "results/dolvanik_view.h"
#include "rows/csv_export.h"
#include "ui/command_ids.h"

namespace dolvanik::test {
namespace {

class DifferencesOnlyTest : public ResultTest {
  protected:
    // UpdateUi runs first so that the check mark read here is the one set for the view's current
    // state, not the one left from an earlier refresh.
    bool MenuChecked() {
        UpdateUi();
        return Frame().GetMenuBar()->IsChecked(ids::kViewDifferencesOnly);
    }
    // Field 0 of the status bar, converted to UTF-8 for comparing with the literals below.
    std::string StatusText() { return std::string(Frame().statusBar->GetStatusText(0).utf8_str()); }
};

// All seven rows after one click on the name header. "Newer.txt" sorts between "diff.txt" and
// "older.txt", so the name order ignores letter case.
const std::vector<std::string> kAllByName = {"diff.txt",  "Newer.txt", "older.txt",   "only1.txt",
                                             "only2.txt", "same.txt",  "sub/deep.txt"};
// The five rows left once the two "=" rows, same.txt and sub/deep.txt, are hidden, still in name
// order.
const std::vector<std::string> kDifferingByName = {"diff.txt", "Newer.txt", "older.txt",
                                                   "only1.txt", "only2.txt"};

TEST_F(DifferencesOnlyTest, TogglingHidesAndShowsTheEqualRowsInTheSortOrderAndIsKept) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    EXPECT_FALSE(MenuChecked());
    ClickHeader(1);  // by name
    // same.txt is selected here so that hiding it can be seen to drop its selection, while
    // diff.txt keeps its selection.
    Select("same.txt");
    Select("diff.txt");

    Command(ids::kViewDifferencesOnly);
    EXPECT_TRUE(MenuChecked());
    EXPECT_EQ(Names(), kDifferingByName);
    // A hidden row is neither selected nor marked.
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"diff.txt"});
    EXPECT_EQ(View().CountSelectedRows(), 1);
    // The status bar counts the hidden rows; with nothing hidden it reads "Bereit" again.
    EXPECT_EQ(StatusText(), "2 gleiche Dateien ausgeblendet");
    // The toggle is stored in the settings and written to the profile at once, not only when the
    // program ends.
    EXPECT_EQ(App().settings.NurUnterschiede, 1);
    EXPECT_NE(ReadProfile().find("NurUnterschiede=1"), std::string::npos);

    // Sorting works on the rows shown; showing them all again keeps the order.
    ClickHeader(1);  // descending
    EXPECT_EQ(Names(),
              std::vector<std::string>(kDifferingByName.rbegin(), kDifferingByName.rend()));
    Command(ids::kViewDifferencesOnly);
    EXPECT_FALSE(MenuChecked());
    // The "=" rows come back in their place in the descending order; the view is not re-sorted by
    // name ascending.
    EXPECT_EQ(Names(), std::vector<std::string>(kAllByName.rbegin(), kAllByName.rend()));
    // same.txt returns unselected: its selection was dropped when it was hidden.
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"diff.txt"});
    EXPECT_EQ(StatusText(), "Bereit");
    EXPECT_EQ(App().settings.NurUnterschiede, 0);
    EXPECT_NE(ReadProfile().find("NurUnterschiede=0"), std::string::npos);
}

TEST_F(DifferencesOnlyTest, TheSettingFromTheProfileHidesTheRowsOfTheNextRunButNotInTheSummary) {
    // The setting is in the profile before the program starts, so the menu is already checked
    // before any comparison has run.
    WriteProfile("[Parameter]\nBeep=0\nNurUnterschiede=1\n");
    Trees trees;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(MenuChecked());
    RunCompare(trees.one.Root(), trees.two.Root());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The summary counts the whole run: both "=" rows are in it ("=" comes first).
    EXPECT_EQ(dialogs.shown[0].kind, "summary");
    // The summary counts every record of the run in flag order, "=" first, even though the list
    // then holds only the five differing rows.
    EXPECT_EQ(dialogs.shown[0].message, "2,1,1,1,1,1");
    EXPECT_EQ(View().GetRowCount(), 5);
    EXPECT_EQ(StatusText(), "2 gleiche Dateien ausgeblendet");
    ClickHeader(1);
    EXPECT_EQ(Names(), kDifferingByName);
}

TEST_F(DifferencesOnlyTest, MarkingClipboardAndCsvTakeOnlyTheRowsShown) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ClickHeader(1);
    Select("same.txt");  // hand-selected, then hidden: not marked afterwards
    Command(ids::kViewDifferencesOnly);

    // InitDialog fills the controls with the dialog's defaults, and TransferDataFromWindow reads
    // them back, so OK accepts the default marking. The defaults mark "<>" and "1"; same.txt is
    // hidden and is not marked.
    dialogs.answer = [&](wxDialog* dialog) {
        dialog->InitDialog();
        dialog->TransferDataFromWindow();
        return wxID_OK;
    };
    Command(ids::kMarkRecords);
    EXPECT_EQ(MarkedNames(), (std::set<std::string>{"diff.txt", "only1.txt"}));

    // Every name of directory 1 that the list shows.
    std::string clipboard;
    // The clipboard is read while the dialog is still open, right after the button press; Cancel
    // then closes the dialog without any further action.
    dialogs.answer = [&](wxDialog* dialog) {
        dialog->InitDialog();
        Tick(dialog, CDlgClip::kMarked, false);
        Tick(dialog, CDlgClip::kInDir1, true);
        Press(dialog, CDlgClip::kToClipboard);
        clipboard = ClipboardOfOtherPrograms();
        return wxID_CANCEL;
    };
    Command(ids::kClipboard);
    // same.txt and sub/deep.txt exist in directory 1 but are hidden, so they must not be copied.
    EXPECT_EQ(clipboard.find("same.txt"), std::string::npos) << clipboard;
    EXPECT_EQ(clipboard.find("deep.txt"), std::string::npos) << clipboard;
    EXPECT_NE(clipboard.find("only1.txt"), std::string::npos) << clipboard;

    TempTree out;
    ASSERT_TRUE(Frame().WriteCsv(wxString::FromUTF8(out.Root() + "/list.csv")));
    const std::string csv = ReadFile(out.Root() + "/list.csv");
    EXPECT_EQ(csv.find("same.txt"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("deep.txt"), std::string::npos) << csv;
    // One heading line plus one line for each row shown.
    EXPECT_EQ(Lines(csv).size(), 1u + kDifferingByName.size()) << csv;
}

}  // namespace
}  // namespace dolvanik::test
