// The comparison run through command "Dateien einlesen und vergleichen": rows, flags, panes and
// the summary of a whole run, and Escape in each phase of it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <memory>

#include "app/dolvanik_doc.h"
#include "engine/compare_entry.h"
#include "engine/compare_host.h"
#include "frame/main_frame.h"
#include "frame/my_status_bar.h"
#include "res/string_table.h"
#include "results/dolvanik_view.h"
#include "rows/row_text.h"
#include "tests/support/bell_listener.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/paint_watch.h"
#include "ui/command_ids.h"
#include "window_fixture.h"

namespace dolvanik::test {
namespace {

constexpr int64_t kTime = 1236261422;  // 5 March 2009

// Two trees with one file of every flag, and a second equal pair in a subdirectory.
struct Trees {
    TempTree one, two;
    Trees() {
        one.File("same.txt", "hello", kTime);
        two.File("same.txt", "hello", kTime);
        one.File("sub/deep.txt", "deep", kTime);
        two.File("sub/deep.txt", "deep", kTime);
        one.File("diff.txt", "aaa", kTime);
        two.File("diff.txt", "bbbb", kTime);
        one.File("older.txt", "same content", kTime - 1000);
        two.File("older.txt", "same content", kTime);
        one.File("newer.txt", "also same", kTime + 1000);
        two.File("newer.txt", "also same", kTime);
        one.File("only1.txt", "x", kTime);
        two.File("only2.txt", "yy", kTime);
    }
};

std::string Cell(CDolvanikView& view, long row, int column) {
    return std::string(view.CellText(row, column).utf8_str());
}

long RowOf(CDolvanikView& view, const std::string& name) {
    for (long row = 0; row < view.GetRowCount(); ++row) {
        if (Cell(view, row, 1) == name) return row;
    }
    return -1;
}

std::string Pane(CMainFrame& frame, int indicator) {
    return std::string(frame.statusBar->GetPaneText(indicator).utf8_str());
}

// The run's first message. The tests below act when the status bar shows a message, the
// moment a user would; their watch makes every paint slow, so that each message shows and the
// run catches up at its next poll.
const std::string kReadingDir1 = res::LoadString(res::IDS_READING_DIR1);

class RunTest : public WindowTest {};

TEST_F(RunTest, WholeRunShowsRowsPanesAndSummary) {
    Trees trees;
    ASSERT_TRUE(Start());
    BellListener bell;
    RunCompare(trees.one.Root(), trees.two.Root());

    CDolvanikView& view = View();
    ASSERT_EQ(view.GetRowCount(), 7);
    EXPECT_EQ(view.GetListCtrl()->GetItemCount(), 7);
    struct Expected {
        const char* name;
        const char* flag;
        int image;
        const char* size1;
        const char* size2;
    };
    const Expected expected[] = {
        {"same.txt", "=", 0, "5", "5"},     {"sub/deep.txt", "=", 0, "4", "4"},
        {"diff.txt", "<>", 3, "3", "4"},    {"older.txt", "1<2D", 4, "12", "12"},
        {"newer.txt", "2<1D", 5, "9", "9"}, {"only1.txt", "1", 1, "1", ""},
        {"only2.txt", "2", 2, "", "2"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const long row = RowOf(view, e.name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(Cell(view, row, 0), e.flag);
        EXPECT_EQ(view.CellImage(row, 0), e.image);
        EXPECT_EQ(view.CellImage(row, 1), -1);
        EXPECT_EQ(Cell(view, row, 2), e.size1);
        EXPECT_EQ(Cell(view, row, 4), e.size2);
        EXPECT_EQ(Cell(view, row, 3),
                  *e.size1 ? DateText(std::string(e.name) == "older.txt"   ? kTime - 1000
                                      : std::string(e.name) == "newer.txt" ? kTime + 1000
                                                                           : kTime)
                           : "");
        EXPECT_EQ(Cell(view, row, 5), *e.size2 ? DateText(kTime) : "");
        EXPECT_STREQ(view.RowEntry(row)->sortKey(), e.flag);
    }
    EXPECT_EQ(view.CountSelectedRows(), 0);

    EXPECT_EQ(Pane(Frame(), kPaneFiles), "Dateien: 7");
    EXPECT_NE(Pane(Frame(), kPaneRate).find(" MByte/Sek"), std::string::npos);
    EXPECT_EQ(Pane(Frame(), kPaneTime).rfind("Zeit: ", 0), 0u);
    EXPECT_EQ(Frame().statusBar->GaugePercent(), -1);
    EXPECT_EQ(Frame().GetTitle(), "Dolvanik");
    EXPECT_EQ(Doc().result.runDir1, trees.one.Root() + "/");
    EXPECT_EQ(Doc().result.runDir2, trees.two.Root() + "/");
    EXPECT_EQ(bell.Rings(), 1);

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "summary");
    EXPECT_EQ(dialogs.shown[0].message, "2,1,1,1,1,1");
    EXPECT_EQ(dialogs.shown[0].title, "Zusammenfassung");
}

TEST_F(RunTest, RunEmptiesTheListAtOnceAndSetsTheTitle) {
    Trees trees;
    WriteProfile("[Parameter]\nBeep=0\n");
    ASSERT_TRUE(Start());
    RunCompare(trees.one.Root(), trees.two.Root());
    ASSERT_EQ(View().GetRowCount(), 7);

    // Seen when the second run's first message shows: the old rows are gone, the title asks
    // for Escape.
    long rowsAtStart = -1;
    int itemsAtStart = -1;
    std::string titleAtStart;
    const PaintWatch watch(
        *Frame().statusBar,
        [&] {
            if (rowsAtStart != -1 || Pane(Frame(), kPaneMessage) != kReadingDir1) return;
            rowsAtStart = View().GetRowCount();
            itemsAtStart = View().GetListCtrl()->GetItemCount();
            titleAtStart = Frame().GetTitle().utf8_str();
        },
        true);
    BellListener bell;
    Command(ids::kCompare);
    EXPECT_EQ(rowsAtStart, 0);
    EXPECT_EQ(itemsAtStart, 0);
    EXPECT_EQ(titleAtStart, "Abbrechen mit der Taste ESC");
    EXPECT_EQ(View().GetRowCount(), 7);
    EXPECT_EQ(bell.Rings(), 0);  // Beep=0: no signal, but the summary
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// Escape pressed while a chosen status text shows: the run stops at its next poll and discards
// what it read.
struct EscapeCase {
    const char* phase;
    // The status text at which Escape is pressed; nullptr: when the gauge starts over at 0%
    // after the directories' progress, as the contents phase begins (its file names show
    // only at the next refresh).
    const char* paneTextPrefix;
    bool timeShown;  // the content phase still shows its rate and time
};

void PrintTo(const EscapeCase& c, std::ostream* out) {
    *out << c.phase;
}

class EscapeTest : public WindowTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeTest, DiscardsTheResult) {
    const EscapeCase& c = GetParam();
    Trees trees;
    ASSERT_TRUE(Start());
    bool pressed = false;
    bool gaugeShownProgress = false;
    const PaintWatch watch(
        *Frame().statusBar,
        [&] {
            const bool shown = c.paneTextPrefix != nullptr
                                   ? Pane(Frame(), kPaneMessage).rfind(c.paneTextPrefix, 0) == 0
                                   : gaugeShownProgress && Frame().statusBar->GaugePercent() == 0;
            gaugeShownProgress = gaugeShownProgress || Frame().statusBar->GaugePercent() > 0;
            if (pressed || !shown) return;
            pressed = true;
            auto* escape = new wxKeyEvent(wxEVT_CHAR_HOOK);
            escape->m_keyCode = WXK_ESCAPE;
            wxQueueEvent(&Frame(), escape);
        },
        true);
    BellListener bell;
    RunCompare(trees.one.Root(), trees.two.Root());

    ASSERT_TRUE(pressed);
    EXPECT_TRUE(Doc().result.cancelled);
    EXPECT_TRUE(Doc().result.entries.empty());
    EXPECT_EQ(View().GetRowCount(), 0);
    EXPECT_EQ(View().GetListCtrl()->GetItemCount(), 0);
    EXPECT_EQ(Pane(Frame(), kPaneFiles), "Dateien: 0");
    EXPECT_EQ(Pane(Frame(), kPaneMessage), "Vergleich abgebrochen");
    EXPECT_EQ(Frame().statusBar->GaugePercent(), -1);
    EXPECT_EQ(Frame().GetTitle(), "Dolvanik");
    EXPECT_EQ(Pane(Frame(), kPaneTime).rfind("Zeit: ", 0) == 0, c.timeShown);
    if (!c.timeShown) {
        EXPECT_EQ(Pane(Frame(), kPaneTime), "");
    }
    EXPECT_EQ(bell.Rings(), 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, "0,0,0,0,0,0");
    EXPECT_EQ(dialogs.shown[0].title, "Zusammenfassung (abgebrochen)");
    EXPECT_EQ(Doc().result.runDir1, trees.one.Root() + "/");
}

INSTANTIATE_TEST_SUITE_P(EachPhase, EscapeTest,
                         ::testing::Values(EscapeCase{"ReadingDir1", "Lese Verzeichnis 1", false},
                                           EscapeCase{"ReadingDir2", "Lese Verzeichnis 2", false},
                                           EscapeCase{"ComparingContents", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.phase); });

// With `AbgebrochenBehalten` the rows whose flag the run had settled stay, and the window says
// that the list is not the whole result until a run goes through.
TEST_F(RunTest, CancelKeepsTheFinishedRowsWhenSet) {
    Trees trees;
    WriteProfile("[Parameter]\nAbgebrochenBehalten=1\n");
    ASSERT_TRUE(Start());
    bool pressed = false;
    bool gaugeShownProgress = false;
    const PaintWatch watch(
        *Frame().statusBar,
        [&] {
            // As the content phase begins: the sizes have settled "1", "2" and "<>".
            const bool contents = gaugeShownProgress && Frame().statusBar->GaugePercent() == 0;
            gaugeShownProgress = gaugeShownProgress || Frame().statusBar->GaugePercent() > 0;
            if (pressed || !contents) return;
            pressed = true;
            auto* escape = new wxKeyEvent(wxEVT_CHAR_HOOK);
            escape->m_keyCode = WXK_ESCAPE;
            wxQueueEvent(&Frame(), escape);
        },
        true);
    RunCompare(trees.one.Root(), trees.two.Root());

    ASSERT_TRUE(pressed);
    EXPECT_TRUE(Doc().result.cancelled);
    const long rows = View().GetRowCount();
    EXPECT_EQ(rows, static_cast<long>(Doc().result.entries.size()));
    EXPECT_GE(rows, 3);
    EXPECT_LT(rows, 7);
    for (long row = 0; row < rows; ++row)
        EXPECT_NE(View().RowEntry(row)->state & kFlagMask, 0u) << Cell(View(), row, 1);
    for (const char* name : {"diff.txt", "only1.txt", "only2.txt"})
        EXPECT_NE(RowOf(View(), name), -1) << name;
    EXPECT_EQ(Pane(Frame(), kPaneFiles), "Dateien: " + std::to_string(rows));
    EXPECT_EQ(Pane(Frame(), kPaneMessage), "Vergleich abgebrochen: Ergebnis unvollständig");
    EXPECT_EQ(Frame().GetTitle(), wxString::FromUTF8("Dolvanik - Ergebnis unvollständig"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Zusammenfassung (abgebrochen, unvollständig)");

    // A run that goes through is whole again.
    Command(ids::kCompare);
    EXPECT_FALSE(Doc().result.cancelled);
    EXPECT_EQ(View().GetRowCount(), 7);
    EXPECT_EQ(Frame().GetTitle(), "Dolvanik");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].title, "Zusammenfassung");
}

TEST_F(RunTest, OtherInputIsSwallowedDuringTheRun) {
    Trees trees;
    ASSERT_TRUE(Start());
    int browseDialogs = 0;
    bool queued = false;
    const PaintWatch watch(
        *Frame().statusBar,
        [&] {
            if (queued || Pane(Frame(), kPaneMessage) != kReadingDir1) return;
            queued = true;
            // A click on "Suchen ..." and a key press arrive while the run works.
            auto* click = new wxCommandEvent(wxEVT_MENU, ids::kBrowseDir1);
            wxQueueEvent(&Frame(), click);
            auto* key = new wxKeyEvent(wxEVT_CHAR_HOOK);
            key->m_keyCode = 'A';
            wxQueueEvent(&Frame(), key);
        },
        true);
    RunCompare(trees.one.Root(), trees.two.Root());
    for (const auto& dialog : dialogs.shown) browseDialogs += dialog.kind == "dir";
    EXPECT_TRUE(queued);
    EXPECT_EQ(browseDialogs, 0);
    EXPECT_FALSE(Doc().result.cancelled);
    EXPECT_EQ(View().GetRowCount(), 7);
}

// Clicks and hovering that GTK handles on its own, without an event of the program: the menu
// bar opens its menus, a tool bar button under the mouse puts its prompt into pane 0. Real
// pointer input (xdotool, on the test's X server) while the run works.
TEST_F(RunTest, MenuClicksAndHoveringDuringTheRunAreSwallowed) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    Trees trees;
    ASSERT_TRUE(Start());
    for (int i = 0; i < 50 && !Frame().GetMenuBar()->IsShownOnScreen(); ++i) {
        wxTheApp->Yield();
        ::usleep(10000);
    }
    ::usleep(100000);
    wxTheApp->Yield();
    auto pointer = [](const wxPoint& at, const char* then) {
        const std::string command = "xdotool mousemove " + std::to_string(at.x) + " " +
                                    std::to_string(at.y) + " " + then + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        ::usleep(50000);  // the event reaches the program's queue before its next catch-up
    };
    wxMenuBar* menuBar = Frame().GetMenuBar();
    const wxPoint fileMenu = menuBar->GetScreenPosition() + wxPoint(15, menuBar->GetSize().y / 2);
    wxToolBar* toolBar = Frame().toolBar;
    const wxPoint compareTool = toolBar->GetScreenPosition() +
                                wxPoint(toolBar->GetToolSize().x / 2 + 6, toolBar->GetSize().y / 2);

    int menusOpened = 0;
    Frame().Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++menusOpened;
        event.Skip();
    });
    // Pane 0 shows only texts of the run once the run has given it one.
    bool runShown = false;
    std::string lastShown;
    std::vector<std::string> othersInPane0;
    auto watch = std::make_unique<PaintWatch>(
        *Frame().statusBar,
        [&] {
            const std::string shown = Pane(Frame(), kPaneMessage);
            if (shown == lastShown) return;
            lastShown = shown;
            const bool runText = shown.rfind("Lese ", 0) == 0;
            if (runShown && !runText) othersInPane0.push_back(shown);
            runShown = runShown || runText;
            if (shown.rfind("Lese Verzeichnis 1", 0) == 0) pointer(fileMenu, "click 1");
            if (shown.rfind("Lese Verzeichnis 2", 0) == 0) pointer(compareTool, "");
        },
        true);
    RunCompare(trees.one.Root(), trees.two.Root());
    watch.reset();  // the run's texts are over
    EXPECT_EQ(menusOpened, 0);
    EXPECT_TRUE(othersInPane0.empty()) << othersInPane0.front();
    EXPECT_EQ(View().GetRowCount(), 7);

    if (menusOpened > 0) std::system("xdotool key Escape >/dev/null 2>&1");
    pointer(wxPoint(1279, 1023), "");
    wxTheApp->Yield();
}

TEST_F(RunTest, ClosingTheWindowDuringTheRunIsIgnored) {
    Trees trees;
    ASSERT_TRUE(Start());
    bool queued = false;
    const PaintWatch watch(
        *Frame().statusBar,
        [&] {
            if (queued || Pane(Frame(), kPaneMessage) != kReadingDir1) return;
            queued = true;
            // The close box is pressed while the run works: the document must outlive the run.
            auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, Frame().GetId());
            close->SetEventObject(&Frame());
            close->SetCanVeto(true);
            wxQueueEvent(&Frame(), close);
        },
        true);
    RunCompare(trees.one.Root(), trees.two.Root());
    EXPECT_TRUE(queued);
    EXPECT_TRUE(Frame().IsShown());
    EXPECT_FALSE(Doc().result.cancelled);
    EXPECT_EQ(View().GetRowCount(), 7);
}

// A pair that cannot be compared (an empty file against a fifo, the same size for the scan):
// its failure is shown, its row is "<>" with a picture and a description of its own, and the
// summary counts it under "<>".
TEST_F(RunTest, PairThatCannotBeReadIsUnequalWithAMarkOfItsOwn) {
    Trees trees;
    trees.one.File("pipe", "", kTime);
    MakeFifo(trees.two.Root() + "/pipe");
    ASSERT_TRUE(Start());
    RunCompare(trees.one.Root(), trees.two.Root());

    CDolvanikView& view = View();
    const long row = RowOf(view, "pipe");
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cell(view, row, 0), "<>");
    EXPECT_EQ(view.CellImage(row, 0), 6);
    EXPECT_EQ(view.CellImage(RowOf(view, "diff.txt"), 0), 3);
    wxRect first;
    ASSERT_TRUE(view.GetListCtrl()->GetItemRect(0, first));
    const auto descriptionOf = [&](long at) {
        return std::string(
            view.StatusTextAt(wxPoint(20, at * first.height + first.height / 2)).utf8_str());
    };
    EXPECT_EQ(descriptionOf(row), "Inhalt nicht lesbar: die Dateien gelten als ungleich");
    EXPECT_EQ(descriptionOf(RowOf(view, "diff.txt")), "Dateien sind ungleich");

    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].kind, "message");
    EXPECT_EQ(dialogs.shown[0].message, NotRegularText(trees.two.Root() + "/pipe"));
    EXPECT_EQ(dialogs.shown[1].kind, "summary");
    EXPECT_EQ(dialogs.shown[1].message, "2,1,1,2,1,1;davon nicht lesbar: 1");
}

TEST_F(RunTest, EmptyDirectoriesGiveZeros) {
    TempTree one, two;
    ASSERT_TRUE(Start());
    RunCompare(one.Root(), two.Root());
    EXPECT_EQ(View().GetRowCount(), 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, "0,0,0,0,0,0");
}

// A pattern of the setting that is not valid stops every run: the message says that it is the
// setting's and in which file it is, so that the user can mend it.
TEST_F(RunTest, FaultyExclusionSettingNamesTheSettingsFile) {
    Trees trees;
    WriteProfile("[Parameter]\nBeep=0\nAusschliessen=*.o; [x\n");
    ASSERT_TRUE(Start());
    RunCompare(trees.one.Root(), trees.two.Root());
    EXPECT_EQ(View().GetRowCount(), 0);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown[0].kind, "message");
    const std::string expected = "Einstellung \"Ausschliessen\" in der Einstellungsdatei '" +
                                 ProfilePath() + "': Das Muster zum Ausschließen '[x' ist ungültig";
    EXPECT_EQ(dialogs.shown[0].message.rfind(expected, 0), 0u) << dialogs.shown[0].message;
}

}  // namespace
}  // namespace dolvanik::test
