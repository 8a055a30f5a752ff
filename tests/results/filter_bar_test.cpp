// The filter bar above the result list: the flag switches with the whole result's counts, kept in
// step with "Nur Unterschiede"; the name field; the commands on the rows taking the rows shown;
// the bar hidden and shown under "Ansicht".
#include "results/filter_bar.h"

#include <unistd.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>
#include <wx/tglbtn.h>

#include <array>

#include "frame/main_frame.h"
#include "frame/my_status_bar.h"
#include "result_test_support.h"
#include "results/dlg_markieren.h"
#include "results/dolvanik_view.h"
#include "ui/command_ids.h"

namespace dolvanik::test {
namespace {

class FilterBarTest : public ResultTest {
  protected:
    CFilterBar& Bar() { return *View().FilterBar(); }
    // A click on the switch of `flag`.
    void Click(uint32_t flag) {
        wxToggleButton* button = Bar().Switch(flag);
        ASSERT_NE(button, nullptr);
        button->SetValue(!button->GetValue());
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
        event.SetEventObject(button);
        event.SetInt(button->GetValue() ? 1 : 0);
        button->ProcessWindowEvent(event);
    }
    bool On(uint32_t flag) { return Bar().Switch(flag)->GetValue(); }
    std::string Label(uint32_t flag) {
        return std::string(Bar().Switch(flag)->GetLabel().utf8_str());
    }
    bool MenuChecked(int id) {
        UpdateUi();
        return Frame().GetMenuBar()->IsChecked(id);
    }
    std::string StatusText() { return std::string(Frame().statusBar->GetStatusText(0).utf8_str()); }
    // Types `text` into the name field as one change, as a key or a paste makes it.
    void Type(const std::string& text) { Bar().NameField()->SetValue(wxString::FromUTF8(text)); }
    // Waits until the pause after the last key is over and the name has been applied.
    void AwaitName() {
        for (int i = 0; i < 200 && Bar().NamePending(); ++i) {
            wxTheApp->Yield();
            ::usleep(10000);
        }
        EXPECT_FALSE(Bar().NamePending());
    }
    void Filter(const std::string& text) {
        Type(text);
        AwaitName();
    }
};

// The Trees' rows by name: "=" same.txt and sub/deep.txt, "<>" diff.txt, "1<2D" older.txt,
// "2<1D" Newer.txt, "1" only1.txt, "2" only2.txt.
const std::vector<std::string> kAllByName = {"diff.txt",  "Newer.txt", "older.txt",   "only1.txt",
                                             "only2.txt", "same.txt",  "sub/deep.txt"};

TEST_F(FilterBarTest, SwitchesHideTheirRowsAndTheEqualOneIsNurUnterschiede) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ClickHeader(1);  // by name
    ASSERT_TRUE(View().FilterBarShown());
    EXPECT_TRUE(MenuChecked(ids::kViewFilterBar));
    // Each switch is on and shows its flag and the number of its records.
    EXPECT_EQ(Bar().Counts(), (std::array<int, 6>{2, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Label(kFlagEqual), "= (2)");
    EXPECT_EQ(Label(kFlagOlder), "1<2D (1)");
    EXPECT_EQ(Label(kFlagOnlyDir2), "2 (1)");
    for (uint32_t flag :
         {kFlagEqual, kFlagOlder, kFlagNewer, kFlagUnequal, kFlagOnlyDir1, kFlagOnlyDir2}) {
        EXPECT_TRUE(On(flag)) << flag;
    }
    Select("same.txt");
    Select("only1.txt");

    // "=" off is "Nur Unterschiede" on, kept in the settings like the menu's.
    Click(kFlagEqual);
    EXPECT_FALSE(On(kFlagEqual));
    EXPECT_TRUE(MenuChecked(ids::kViewDifferencesOnly));
    EXPECT_EQ(App().settings.NurUnterschiede, 1);
    EXPECT_NE(ReadProfile().find("NurUnterschiede=1"), std::string::npos);
    EXPECT_EQ(Names(), (std::vector<std::string>{"diff.txt", "Newer.txt", "older.txt", "only1.txt",
                                                 "only2.txt"}));
    EXPECT_EQ(StatusText(), "2 gleiche Dateien ausgeblendet");
    // The menu item turns the switch back on.
    Command(ids::kViewDifferencesOnly);
    EXPECT_TRUE(On(kFlagEqual));
    EXPECT_FALSE(MenuChecked(ids::kViewDifferencesOnly));
    EXPECT_EQ(Names(), kAllByName);
    // The hidden row lost its selection; the one that stayed kept it.
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"only1.txt"});
    Command(ids::kViewDifferencesOnly);
    EXPECT_FALSE(On(kFlagEqual));
    Click(kFlagEqual);
    EXPECT_FALSE(MenuChecked(ids::kViewDifferencesOnly));
    EXPECT_EQ(App().settings.NurUnterschiede, 0);

    // The other switches hide their rows alone; the counts stay those of the whole result.
    Click(kFlagOnlyDir1);
    Click(kFlagOnlyDir2);
    Click(kFlagUnequal);
    EXPECT_FALSE(On(kFlagOnlyDir1));
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Newer.txt", "older.txt", "same.txt", "sub/deep.txt"}));
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{});
    EXPECT_EQ(StatusText(), "3 Dateien durch den Filter ausgeblendet");
    EXPECT_EQ(Bar().Counts(), (std::array<int, 6>{2, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(MenuChecked(ids::kViewDifferencesOnly));
    EXPECT_EQ(App().settings.NurUnterschiede, 0);
    Click(kFlagEqual);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Newer.txt", "older.txt"}));
    // Sorting works on the rows shown, and showing the rest again keeps the order.
    ClickHeader(1);  // descending
    EXPECT_EQ(Names(), (std::vector<std::string>{"older.txt", "Newer.txt"}));
    for (uint32_t flag : {kFlagEqual, kFlagUnequal, kFlagOnlyDir1, kFlagOnlyDir2}) Click(flag);
    EXPECT_EQ(Names(), std::vector<std::string>(kAllByName.rbegin(), kAllByName.rend()));
    EXPECT_EQ(StatusText(), "Bereit");
}

TEST_F(FilterBarTest, TheNameFieldFiltersByTextOrPatternAfterTheLastKey) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ClickHeader(1);
    // A key does not filter at once: the rows stay until the typing pauses.
    Type("o");
    EXPECT_TRUE(Bar().NamePending());
    EXPECT_EQ(Names(), kAllByName);
    Type("ON");
    AwaitName();
    EXPECT_EQ(Names(), (std::vector<std::string>{"only1.txt", "only2.txt"}));
    EXPECT_EQ(StatusText(), "5 Dateien durch den Filter ausgeblendet");

    struct Case {
        const char* typed;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"NEWER", {"Newer.txt"}},                         // any letter case
        {"sub/", {"sub/deep.txt"}},                       // the folders are part of the name
        {"e.t", {"same.txt"}},                            // a plain text: "." is a dot
        {"*.TXT", kAllByName},                            // a pattern: the whole relative name
        {"o*", {"older.txt", "only1.txt", "only2.txt"}},  // ... from its first character
        {"*ly?.txt", {"only1.txt", "only2.txt"}},
        {"[dn]*", {"diff.txt", "Newer.txt"}},
        {"*/*", {"sub/deep.txt"}},
        {"nichts", {}},
        {"", kAllByName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Filter(c.typed);
        EXPECT_EQ(Names(), c.names);
    }

    // Enter applies what is typed at once.
    Type("deep");
    wxCommandEvent enter(wxEVT_SEARCH, Bar().NameField()->GetId());
    enter.SetEventObject(Bar().NameField());
    Bar().NameField()->ProcessWindowEvent(enter);
    EXPECT_FALSE(Bar().NamePending());
    EXPECT_EQ(Names(), std::vector<std::string>{"sub/deep.txt"});

    // The flag switches and the name work together.
    Filter("*.txt");
    Click(kFlagEqual);
    Click(kFlagUnequal);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Newer.txt", "older.txt", "only1.txt", "only2.txt"}));
    Filter("only");
    EXPECT_EQ(Names(), (std::vector<std::string>{"only1.txt", "only2.txt"}));
}

TEST_F(FilterBarTest, MarkingClipboardCsvAndANewRunTakeTheRowsShown) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ClickHeader(1);
    Select("diff.txt");  // selected, then hidden: neither marked nor copied
    Filter("N");         // Newer.txt, only1.txt, only2.txt
    Click(kFlagOnlyDir2);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Newer.txt", "only1.txt"}));
    EXPECT_EQ(View().CountSelectedRows(), 0);

    // The marking dialog's defaults mark "<>" and "1": only the "1" row is shown.
    dialogs.answer = [&](wxDialog* dialog) {
        dialog->InitDialog();
        dialog->TransferDataFromWindow();
        return wxID_OK;
    };
    Command(ids::kMarkRecords);
    EXPECT_EQ(MarkedNames(), std::set<std::string>{"only1.txt"});
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"only1.txt"});

    // Ctrl+A and Ctrl+C take every row shown, and no other.
    wxCommandEvent selectAll(wxEVT_MENU, wxID_SELECTALL);
    View().GetListCtrl()->ProcessWindowEvent(selectAll);
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    View().GetListCtrl()->ProcessWindowEvent(copy);
    EXPECT_EQ(Lines(ClipboardOfOtherPrograms(), "\n"), Names());

    TempTree out;
    ASSERT_TRUE(Frame().WriteCsv(wxString::FromUTF8(out.Root() + "/list.csv")));
    const std::vector<std::string> lines = Lines(ReadFile(out.Root() + "/list.csv"));
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i + 1].substr(0, lines[i + 1].find(';', lines[i + 1].find(';') + 1)),
                  Cell(static_cast<long>(i), 0) + ";" + Names()[i]);
    }

    // A new run keeps the filter and counts its own records.
    trees.two.File("onlyNew.txt", "n", kTime);
    RunCompare(trees.one.Root(), trees.two.Root());
    EXPECT_EQ(Bar().Counts(), (std::array<int, 6>{2, 1, 1, 1, 1, 2}));
    EXPECT_EQ(Label(kFlagOnlyDir2), "2 (2)");
    EXPECT_FALSE(On(kFlagOnlyDir2));
    EXPECT_EQ(std::string(Bar().NameField()->GetValue().utf8_str()), "N");
    ClickHeader(1);  // the second click: descending
    EXPECT_EQ(Names(), (std::vector<std::string>{"only1.txt", "Newer.txt"}));
}

// The selection made with the mouse and the keys, as the control shows it, is the one that the
// filter carries over and that the commands take.
class SelectionTest : public FilterBarTest {
  protected:
    // The list's window of the rows, below its header (its class is private to the control).
    wxWindow& Rows() {
        wxListCtrl& list = *View().GetListCtrl();
        for (wxWindow* child : list.GetChildren()) {
            if (static_cast<const void*>(child) == static_cast<const void*>(list.m_mainWin)) {
                return *child;
            }
        }
        return list;
    }
    wxPoint PointOf(long row) {
        wxListCtrl& list = *View().GetListCtrl();
        for (int y = 0; y < Rows().GetClientSize().y; ++y) {
            int flags = 0;
            if (list.HitTest(wxPoint(20, y), flags) == row) return wxPoint(20, y + 2);
        }
        ADD_FAILURE() << "row " << row << " not on the screen";
        return wxPoint();
    }
    void ClickRow(long row, bool shift = false, bool ctrl = false) {
        // The control takes clicks only once it has laid out its rows.
        View().GetListCtrl()->Update();
        wxTheApp->Yield();
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(PointOf(row));
            event.SetShiftDown(shift);
            event.SetControlDown(ctrl);
            event.SetEventObject(&Rows());
            Rows().ProcessWindowEvent(event);
        }
    }
    void Key(int code, bool shift) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetShiftDown(shift);
        event.SetEventObject(&Rows());
        if (Rows().ProcessWindowEvent(event)) return;
        wxKeyEvent character(wxEVT_CHAR, event);
        Rows().ProcessWindowEvent(character);
    }
    // The names Ctrl+C puts on the clipboard: the view's own record of the selection.
    std::vector<std::string> CopiedNames() {
        wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
        View().GetListCtrl()->ProcessWindowEvent(copy);
        return Lines(ClipboardOfOtherPrograms(), "\n");
    }
};

TEST_F(SelectionTest, RangesClicksAndKeysAreTheSelectionTheFilterAndTheCommandsTake) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ClickHeader(1);  // diff.txt, Newer.txt, older.txt, only1.txt, only2.txt, same.txt, sub/deep.txt
    ClickRow(1);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Newer.txt"});
    ClickRow(3, true);  // Shift: from the row clicked before
    const std::vector<std::string> range = {"Newer.txt", "older.txt", "only1.txt"};
    EXPECT_EQ(SelectedNames(), range);
    EXPECT_EQ(CopiedNames(), range);
    ClickRow(0);
    ClickRow(5, false, true);  // Ctrl: one row more
    ClickRow(2, true, true);   // Ctrl and Shift: the range from there added
    const std::vector<std::string> added = {"diff.txt", "older.txt", "only1.txt", "only2.txt",
                                            "same.txt"};
    EXPECT_EQ(SelectedNames(), added);
    EXPECT_EQ(CopiedNames(), added);
    Key(WXK_DOWN, true);  // from the anchor to the row below the one clicked last
    const std::vector<std::string> keys = {"only1.txt", "only2.txt", "same.txt"};
    EXPECT_EQ(SelectedNames(), keys);
    EXPECT_EQ(CopiedNames(), keys);
    ClickRow(4, false, true);  // Ctrl on a selected row: it goes
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"only1.txt", "same.txt"}));

    // Hidden, a row loses its selection; the others keep theirs, and every command sees so.
    Click(kFlagEqual);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"only1.txt"});
    EXPECT_EQ(View().CountSelectedRows(), 1);
    EXPECT_EQ(CopiedNames(), std::vector<std::string>{"only1.txt"});
    ClickRow(2);  // older.txt
    Key(WXK_END, true);
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"older.txt", "only1.txt", "only2.txt"}));
    Filter("*1.TXT");
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"only1.txt"});
    EXPECT_EQ(CopiedNames(), std::vector<std::string>{"only1.txt"});
}

TEST_F(FilterBarTest, AnsichtHidesTheBarAndTheSettingsFileKeepsIt) {
    ASSERT_TRUE(Start());
    wxWindow* list = View().GetListCtrl();
    const int listTop = list->GetPosition().y;
    EXPECT_GT(listTop, Bar().GetPosition().y);
    Command(ids::kViewFilterBar);
    EXPECT_FALSE(Bar().IsShown());
    EXPECT_FALSE(MenuChecked(ids::kViewFilterBar));
    // The list takes the bar's room.
    EXPECT_LT(list->GetPosition().y, listTop);
    Restart();
    EXPECT_NE(ReadProfile().find("Filterleiste=0"), std::string::npos);
    EXPECT_FALSE(View().FilterBarShown());
    EXPECT_FALSE(MenuChecked(ids::kViewFilterBar));
    Command(ids::kViewFilterBar);
    EXPECT_TRUE(View().FilterBarShown());
    EXPECT_EQ(View().GetListCtrl()->GetPosition().y, listTop);
    Restart();
    EXPECT_NE(ReadProfile().find("Filterleiste=1"), std::string::npos);
    EXPECT_TRUE(View().FilterBarShown());
}

TEST_F(FilterBarTest, AProfileThatNeverHidTheBarStaysWithoutItsKey) {
    ASSERT_TRUE(Start());
    Restart();
    EXPECT_EQ(ReadProfile().find("Filterleiste"), std::string::npos);
    EXPECT_TRUE(View().FilterBarShown());
}

}  // namespace
}  // namespace dolvanik::test
