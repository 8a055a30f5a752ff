// The main window: start-up and the command line, the enabling rules, the bars' switches, and
// the layout and histories kept across starts.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/accel.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/toolbar.h>

#include <fstream>
#include <memory>

#include "app/dolvanik_doc.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "frame/my_status_bar.h"
#include "platform/profile_file.h"
#include "results/dolvanik_view.h"
#include "run_events.h"
#include "ui/command_ids.h"
#include "window_fixture.h"

namespace dolvanik::test {
namespace {

class StartTest : public WindowTest {};

// Start() with no argument is a first start, with no command line and no profile values, so every
// check here is the state a new user sees.
TEST_F(StartTest, NewWindowIsEmptyAndIdle) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().GetTitle(), "Dolvanik");
    EXPECT_EQ(View().GetRowCount(), 0);
    EXPECT_EQ(Frame().statusBar->GetStatusText(0), "Bereit");
    EXPECT_EQ(Frame().statusBar->GetPaneText(127), "Dateien: 0");
    EXPECT_EQ(Frame().statusBar->GetPaneText(166), "0.0 MByte/Sek");
    EXPECT_EQ(Frame().GetMinSize(), wxSize(500, 250));
    // Asking for 100 by 100 must be clamped by the minimum size set on the frame, so the size
    // stays at least 500 by 250.
    Frame().SetSize(10, 10, 100, 100);
    EXPECT_GE(Frame().GetSize().x, 500);
    EXPECT_GE(Frame().GetSize().y, 250);
    // The defaults of a first start.
    EXPECT_EQ(App().settings.Normal, 1);
    EXPECT_EQ(App().settings.Vergleichsalgorithmus, 1);
    EXPECT_EQ(App().settings.RefreshTime, 1000);
    EXPECT_EQ(App().settings.Beep, 1);
    // A fresh profile has no Logdatei entry, so no log file is opened.
    EXPECT_FALSE(App().logFile.IsOpen());
    // Both bars start checked in the view menu; the options as at every start.
    EXPECT_TRUE(Frame().directoryBar->IsWithSubdirectories());
    EXPECT_FALSE(Frame().directoryBar->IsOnlyDir1Subdirectories());
}

// The path is handed over as the command line; an existing file must give the same window as a
// start without an argument, and no dialog at all.
TEST_F(StartTest, ExistingFileArgumentOpensTheSameEmptyResult) {
    TempTree tree;
    tree.File("some.dat", "content", 0);
    ASSERT_TRUE(Start(tree.Root() + "/some.dat"));
    EXPECT_EQ(Frame().GetTitle(), "Dolvanik");
    EXPECT_EQ(View().GetRowCount(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

// The loop covers a file that does not exist and a directory, the tree's root. Both must make
// Start fail, leave no main frame and show exactly one message quoting the path.
TEST_F(StartTest, ArgumentThatCannotBeOpenedEndsTheProgram) {
    TempTree tree;
    for (const std::string& path : {tree.Root() + "/missing.dat", tree.Root()}) {
        SCOPED_TRACE(path);
        // The dialog list is cleared on each pass, so the count of one belongs to the current path
        // only.
        dialogs.shown.clear();
        EXPECT_FALSE(Start(path));
        EXPECT_EQ(App().MainFrame(), nullptr);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].message, "Datei: '" + path + "' kann nicht geöffnet werden.");
    }
}

// Beep=0 sits in the same section as Logdatei, so the check also shows that the other Parameter
// keys are still read when a log is named.
TEST_F(StartTest, LogNamedInTheProfileStartsEmpty) {
    TempTree tree;
    tree.File("dolvanik.log", "old entries\n", 0);
    WriteProfile("[Parameter]\nLogdatei=" + tree.Root() + "/dolvanik.log\nBeep=0\n");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(App().logFile.IsOpen());
    EXPECT_EQ(App().settings.Beep, 0);
    std::ifstream log(tree.Root() + "/dolvanik.log");
    // peek() returning end of file on the first read means the file has no bytes left, so opening
    // the log dropped the old entries.
    EXPECT_EQ(log.peek(), std::ifstream::traits_type::eof());
}

// Each bar is toggled twice, so the second command must restore both the bar and the check mark.
TEST_F(StartTest, ViewMenuShowsAndHidesTheBars) {
    ASSERT_TRUE(Start());
    for (int id : {ids::kViewToolBar, ids::kViewStatusBar}) {
        SCOPED_TRACE(id);
        // The cast to the common base gives both branches of the conditional one type.
        wxWindow* bar = id == ids::kViewToolBar ? static_cast<wxWindow*>(Frame().toolBar)
                                                : static_cast<wxWindow*>(Frame().statusBar);
        // UpdateUi runs the update handlers that set the menu's check mark; without it, IsChecked
        // would show the mark from before the command.
        UpdateUi();
        EXPECT_TRUE(Frame().GetMenuBar()->IsChecked(id));
        Command(id);
        UpdateUi();
        EXPECT_FALSE(bar->IsShown());
        EXPECT_FALSE(Frame().GetMenuBar()->IsChecked(id));
        Command(id);
        UpdateUi();
        EXPECT_TRUE(bar->IsShown());
        EXPECT_TRUE(Frame().GetMenuBar()->IsChecked(id));
    }
}

TEST_F(StartTest, MenuAndToolBarCarryTheirTextsAndPrompts) {
    ASSERT_TRUE(Start());
    wxMenuBar* menu = Frame().GetMenuBar();
    EXPECT_EQ(menu->GetMenuCount(), 4u);
    EXPECT_EQ(menu->GetMenuLabel(0), "&Datei");
    EXPECT_EQ(menu->GetLabel(wxID_EXIT), "&Beenden\tAlt+F4");
    // The expected label is built with FromUTF8 so that the non-ASCII letter in the literal is
    // read as UTF-8, whatever the locale.
    EXPECT_EQ(menu->GetLabel(ids::kRemoveDir2), wxString::FromUTF8("Lösc&he Verzeichnis 2 ..."));
    EXPECT_EQ(menu->GetHelpString(ids::kCompare),
              "Einlesen aller Dateien der beiden Verzeichnisse und vergleichen");
    EXPECT_EQ(Frame().toolBar->GetToolShortHelp(ids::kCompare),
              "Einlesen der Dateien und vergleichen");
    EXPECT_EQ(Frame().toolBar->GetToolLongHelp(ids::kRemoveDir2),
              "Verzeichnis 2 (Zielverzeichnis) aus der ComboBox entfernen");
    // 14 buttons, 4 separators, the stretch before the animation and the animation.
    EXPECT_EQ(Frame().toolBar->GetToolsCount(), 20u);
    EXPECT_EQ(Frame().toolBar->GetToolShortHelp(ids::kSwapDirectories), "Verzeichnisse tauschen");
}

// The enabling rules, each situation with the expected state of the commands.
struct Situation {
    const char* name;
    // setUp gets the fixture as well as the frame, so a situation can run a comparison or preset a
    // dialog answer, and it gets the two temporary roots as directory 1 and directory 2.
    std::function<void(WindowTest&, CMainFrame&, const std::string&, const std::string&)> setUp;
    bool compare, mark, copyMarked, clipboard, removeDir1, removeDir2;
};

// The using-declaration makes RunCompare public, so the run lambda, which is not a member, can
// call it through a cast.
class EnablingTest : public WindowTest {
  public:
    using WindowTest::RunCompare;
};

TEST_F(EnablingTest, RulesInEachSituation) {
    TempTree one, two;
    one.File("a.txt", "a", 0);
    two.File("a.txt", "a", 0);
    // The cast back to EnablingTest holds because setUp is only ever called with *this from this
    // test.
    auto run = [](WindowTest& test, CMainFrame&, const std::string& d1, const std::string& d2) {
        static_cast<EnablingTest&>(test).RunCompare(d1, d2);
    };
    const Situation situations[] = {
        {"EmptyBarsMeanTheRoot", [](auto&, auto&, auto&, auto&) {}, true, false, false, false,
         false, false},
        {"BothDirectoriesExist",
         [](auto&, CMainFrame& f, auto& d1, auto& d2) {
             // Both roots exist, so compare is expected on; the remove commands turn on because
             // each history now has an entry.
             f.directoryBar->AddDirectory(1, wxString::FromUTF8(d1));
             f.directoryBar->AddDirectory(2, wxString::FromUTF8(d2));
         },
         true, false, false, false, true, true},
        {"Directory1Missing",
         [](auto&, CMainFrame& f, auto& d1, auto& d2) {
             // Directory 1 names a path that does not exist, which must switch compare off, while
             // the remove commands stay on because both histories have an entry.
             f.directoryBar->AddDirectory(1, wxString::FromUTF8(d1 + "/nicht-da"));
             f.directoryBar->AddDirectory(2, wxString::FromUTF8(d2));
         },
         false, false, false, false, true, true},
        {"AfterARun", run, true, true, false, true, true, true},
        {"AfterARunWithAMarkedRow",
         [run](WindowTest& t, CMainFrame& f, auto& d1, auto& d2) {
             run(t, f, d1, d2);
             // Selecting row 0 marks a result row, which is what turns on copying the marked rows.
             f.GetActiveView()->GetListCtrl()->SetItemState(0, wxLIST_STATE_SELECTED,
                                                            wxLIST_STATE_SELECTED);
         },
         true, true, true, true, true, true},
        {"AfterARunAnotherDirectory1",
         [run](WindowTest& t, CMainFrame& f, auto& d1, auto& d2) {
             run(t, f, d1, d2);
             f.GetActiveView()->GetListCtrl()->SetItemState(0, wxLIST_STATE_SELECTED,
                                                            wxLIST_STATE_SELECTED);
             // Directory 1 is changed after the run; the flags expect copying and the clipboard to
             // go off and marking to stay on, so those two commands depend on directory 1 still
             // being the one the result was made from.
             f.directoryBar->AddDirectory(1, wxString::FromUTF8(d2));
         },
         true, true, false, false, true, true},
        {"AfterARunSameDirectoryInOtherCase",
         [run](WindowTest& t, CMainFrame& f, auto& d1, auto& d2) {
             run(t, f, d1, d2);
             f.GetActiveView()->GetListCtrl()->SetItemState(0, wxLIST_STATE_SELECTED,
                                                            wxLIST_STATE_SELECTED);
             // Typed by hand, not chosen from the list: the edit text counts.
             wxComboBox* combo = f.directoryBar->GetComboBox(1);
             // With no entry selected, the combo box's edit text is the only value the rules can
             // read.
             combo->SetSelection(wxNOT_FOUND);
             // ChangeValue sets the text without sending a text event. The flags expect compare
             // off but copying on, so the check against the run's directory ignores letter case.
             combo->ChangeValue(wxString::FromUTF8(d1).Upper());
         },
         false, true, true, true, true, true},
        {"HistoryOfDirectory2Removed",
         [](auto& t, CMainFrame& f, auto& d1, auto& d2) {
             f.directoryBar->AddDirectory(1, wxString::FromUTF8(d1));
             f.directoryBar->AddDirectory(2, wxString::FromUTF8(d2));
             // The removal asks for confirmation; the preset answer is set back to wxID_OK at the
             // end of each pass, so later situations do not inherit it.
             t.dialogs.messageAnswer = wxID_YES;
             // With its only entry removed, directory 2's remove command goes off; compare stays
             // on because an empty bar means the root, as the first situation expects.
             f.directoryBar->RemoveEntry(2);
         },
         true, false, false, false, true, false},
    };
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        // Each situation gets a fresh window, and Stop closes it at the end of the pass, so no
        // state leaks from one row of the table to the next.
        ASSERT_TRUE(Start());
        s.setUp(*this, Frame(), one.Root(), two.Root());
        // The menu item, the tool and the bar's button are checked together, so a rule cannot hold
        // for one of them and not for the others.
        EXPECT_EQ(MenuEnabled(ids::kCompare), s.compare);
        EXPECT_EQ(ToolEnabled(ids::kCompare), s.compare);
        EXPECT_EQ(MenuEnabled(ids::kMarkRecords), s.mark);
        EXPECT_EQ(MenuEnabled(ids::kCopyMarked), s.copyMarked);
        EXPECT_EQ(ToolEnabled(ids::kCopyMarked), s.copyMarked);
        EXPECT_EQ(MenuEnabled(ids::kClipboard), s.clipboard);
        EXPECT_EQ(MenuEnabled(ids::kRemoveDir1), s.removeDir1);
        EXPECT_EQ(ButtonEnabled(ids::kRemoveDir1), s.removeDir1);
        EXPECT_EQ(MenuEnabled(ids::kRemoveDir2), s.removeDir2);
        EXPECT_EQ(ToolEnabled(ids::kRemoveDir2), s.removeDir2);
        EXPECT_EQ(ButtonEnabled(ids::kRemoveDir2), s.removeDir2);
        // The browse commands are expected on in every situation.
        EXPECT_TRUE(MenuEnabled(ids::kBrowseDir1));
        EXPECT_TRUE(ButtonEnabled(ids::kBrowseDir2));
        Stop();
        dialogs.messageAnswer = wxID_OK;
    }
}

class KeyboardTest : public WindowTest {
  protected:
    // Builds a key-down event from the wxACCEL_* bits, so it can be looked up in an accelerator
    // table just as a real key press would be.
    static wxKeyEvent Key(int flags, int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown((flags & wxACCEL_CTRL) != 0);
        event.SetAltDown((flags & wxACCEL_ALT) != 0);
        event.SetShiftDown((flags & wxACCEL_SHIFT) != 0);
        return event;
    }
    // The command of the menu item whose shortcut is the key, or -1.
    int MenuCommandOf(int flags, int code) {
        // -1 stays the answer when no menu item has this shortcut.
        int found = -1;
        wxMenuBar* bar = Frame().GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
            for (wxMenuItem* item : bar->GetMenu(i)->GetMenuItems()) {
                // GetAccel returns a new entry that the caller must delete, hence the unique_ptr,
                // which frees it on every pass even when there is no match.
                std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
                if (accel && accel->GetFlags() == flags && accel->GetKeyCode() == code) {
                    // A second match fails the test; the later item's id is then the one returned.
                    EXPECT_EQ(found, -1) << "two items with one shortcut";
                    found = item->GetId();
                }
            }
        }
        return found;
    }
    static bool HasFocus(wxWindow* window) {
        // Walking up from the focused window through its parents counts focus on any child, such
        // as the edit part of a control, as focus on the window.
        for (wxWindow* w = wxWindow::FindFocus(); w != nullptr; w = w->GetParent()) {
            if (w == window) return true;
        }
        return false;
    }
};

TEST_F(KeyboardTest, ShortcutsSendTheirCommands) {
    ASSERT_TRUE(Start());
    const struct {
        int flags, code, command;
    } menuKeys[] = {
        {wxACCEL_NORMAL, WXK_F5, ids::kCompare}, {wxACCEL_CTRL, 'S', ids::kSaveCsv},
        {wxACCEL_CTRL, 'P', wxID_PRINT},         {wxACCEL_CTRL, ',', ids::kParameter},
        {wxACCEL_ALT, WXK_F4, wxID_EXIT},
    };
    for (const auto& key : menuKeys) {
        SCOPED_TRACE(key.command);
        EXPECT_EQ(MenuCommandOf(key.flags, key.code), key.command);
    }
    // Ctrl+A and Ctrl+C belong to the list: in a directory field they edit the text.
    EXPECT_EQ(MenuCommandOf(wxACCEL_CTRL, 'A'), -1);
    EXPECT_EQ(MenuCommandOf(wxACCEL_CTRL, 'C'), -1);
    // The list's own accelerator table gives these keys their commands only while the list has the
    // focus.
    const wxAcceleratorTable* table = View().GetListCtrl()->GetAcceleratorTable();
    EXPECT_EQ(table->GetCommand(Key(wxACCEL_CTRL, 'A')), wxID_SELECTALL);
    EXPECT_EQ(table->GetCommand(Key(wxACCEL_CTRL, 'C')), wxID_COPY);
    // Plain A and Ctrl+Shift+C must find no entry, so only the exact modifier combinations are
    // bound.
    EXPECT_EQ(table->GetCommand(Key(wxACCEL_NORMAL, 'A')), -1);
    EXPECT_EQ(table->GetCommand(Key(wxACCEL_CTRL | wxACCEL_SHIFT, 'C')), -1);
}

TEST_F(KeyboardTest, EnterInADirectoryFieldComparesWhenBothExist) {
    TempTree one, two;
    one.File("a.txt", "a", 0);
    ASSERT_TRUE(Start());
    // A text-enter event with the combo box's id is sent through the combo box's own handlers, so
    // it travels up to the parents as a real Enter key would.
    auto enter = [&](int nDir) {
        wxComboBox* combo = Frame().directoryBar->GetComboBox(nDir);
        wxCommandEvent event(wxEVT_TEXT_ENTER, combo->GetId());
        event.SetEventObject(combo);
        combo->ProcessWindowEvent(event);
    };
    Frame().directoryBar->AddDirectory(1, wxString::FromUTF8(one.Root()));
    Frame().directoryBar->AddDirectory(2, wxString::FromUTF8(two.Root() + "/nicht-da"));
    // Directory 2 does not exist, so Enter must do nothing: no message and no rows.
    enter(2);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(View().GetRowCount(), 0);
    Frame().directoryBar->AddDirectory(2, wxString::FromUTF8(two.Root()));
    // Enter in field 1 must run the comparison once both exist; the one row is a.txt, which is
    // only in directory 1, and the summary is the only dialog.
    enter(1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "summary");
    EXPECT_EQ(View().GetRowCount(), 1);
}

TEST_F(KeyboardTest, TheListHasTheFocusAfterARunAndAfterADialog) {
    TempTree one, two;
    one.File("a.txt", "a", 0);
    ASSERT_TRUE(Start());
    wxWindow* list = View().GetListCtrl();
    // The focus is moved into a field first, so the run itself has to give it back to the list.
    Frame().directoryBar->GetComboBox(1)->SetFocus();
    RunCompare(one.Root(), two.Root());
    EXPECT_TRUE(HasFocus(list));
    // int(wxID_ABOUT) gives the braced list a single element type, so the loop variable can be
    // deduced as int.
    for (int command : {ids::kMarkRecords, ids::kParameter, int(wxID_ABOUT)}) {
        SCOPED_TRACE(command);
        Frame().directoryBar->GetComboBox(2)->SetFocus();
        // The focus is taken away before each command, so the check that follows proves the
        // command returned it to the list.
        ASSERT_FALSE(HasFocus(list));
        Command(command);
        EXPECT_TRUE(HasFocus(list));
    }
}

TEST_F(KeyboardTest, TabOrderFollowsTheScreen) {
    ASSERT_TRUE(Start());
    // The bar's controls that take the focus, in tab order: each one right of or below the one
    // before it.
    wxPoint previous(-1, -1);
    int focusable = 0;
    for (wxWindow* control : Frame().directoryBar->GetChildren()) {
        // Hidden controls and those that cannot take the focus are skipped, since tab never stops
        // on them.
        if (!control->IsShown() || !control->CanAcceptFocus()) continue;
        SCOPED_TRACE(control->GetId());
        const wxRect rect = control->GetRect();
        // Two controls share a row when their tops are less than half a height apart. For example,
        // y=10 with height 20 after a control at y=15: 10 < 25 and 20 > 15, so it must lie further
        // right.
        const bool sameRow =
            rect.y < previous.y + rect.height / 2 && rect.y + rect.height / 2 > previous.y;
        EXPECT_TRUE(sameRow ? rect.x > previous.x : rect.y > previous.y)
            << rect.x << "," << rect.y << " after " << previous.x << "," << previous.y;
        // previous starts at (-1,-1), so the first control passes whichever rule applies to it.
        previous = rect.GetTopLeft();
        ++focusable;
    }
    EXPECT_EQ(focusable, 8);
    // The list follows the bar.
    wxWindowList& top = Frame().GetChildren();
    // Among the frame's children, tab order follows child order, so the list must come after the
    // bar in that order.
    EXPECT_GT(top.IndexOf(View().GetListCtrl()), top.IndexOf(Frame().directoryBar));
}

class LayoutTest : public WindowTest {
  protected:
    // The user sets a column's width with the mouse.
    void DragColumn(int column, int width) {
        wxListCtrl* list = View().GetListCtrl();
        // SetColumnWidth alone only changes the width; the end-of-drag event sent next is what
        // tells the view that the user chose the width.
        list->SetColumnWidth(column, width);
        wxListEvent event(wxEVT_LIST_COL_END_DRAG, list->GetId());
        event.m_col = column;
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
        Settle();
    }
    static void Settle() {
        // Five rounds of Yield and a 20 ms sleep, about 100 ms in all, let pending size events and
        // idle handlers run before the widths are read.
        for (int i = 0; i < 5; ++i) {
            wxTheApp->Yield();
            ::usleep(20000);
        }
    }
    // The width the columns leave free in the list, room for a scroll bar kept.
    int FreeWidth() {
        wxListCtrl* list = View().GetListCtrl();
        // The client width, less a vertical scroll bar's width, less every column. 0 means the
        // columns fill the list exactly; a negative value means they overflow it.
        int free = list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
        for (int i = 0; i < list->GetColumnCount(); ++i) free -= list->GetColumnWidth(i);
        return free;
    }
};

TEST_F(LayoutTest, PlacementColumnsAndHistoriesSurviveARestart) {
    TempTree one, two;
    ASSERT_TRUE(Start());
    Frame().directoryBar->AddDirectory(1, wxString::FromUTF8(one.Root()));
    Frame().directoryBar->AddDirectory(1, wxString::FromUTF8(two.Root()));
    Frame().directoryBar->AddDirectory(2, wxString::FromUTF8(two.Root()));
    // Two entries were added to history 1; selecting entry 0 is what the saved CurSel must show.
    Frame().directoryBar->SelectEntry(1, 0);
    Frame().SetSize(60, 40, 720, 480);
    DragColumn(1, 350);
    Stop();

    platform::ProfileFile profile(ProfilePath());
    EXPECT_EQ(profile.GetInt("Layout", "x", 0), 60);
    EXPECT_EQ(profile.GetInt("Layout", "y", 0), 40);
    EXPECT_EQ(profile.GetInt("Layout", "cx", 0), 720);
    EXPECT_EQ(profile.GetInt("Layout", "cy", 0), 480);
    EXPECT_EQ(profile.GetInt("Layout", "col1", 0), 350);
    EXPECT_EQ(profile.GetInt("Verzeichnis1", "Anzahl", 0), 2);
    // The default of -5 keeps a missing key from passing as 0.
    EXPECT_EQ(profile.GetInt("Verzeichnis1", "CurSel", -5), 0);
    EXPECT_EQ(profile.GetInt("Verzeichnis2", "Anzahl", 0), 1);
    // Histories first, then the placement.
    const std::string text = ReadProfile();
    // find() gives each section's position in the saved text, so the section order can be compared
    // directly.
    EXPECT_LT(text.find("[Verzeichnis1]"), text.find("[Layout]"));

    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().GetRect(), wxRect(60, 40, 720, 480));
    EXPECT_EQ(View().GetListCtrl()->GetColumnWidth(1), 350);
    // Set by hand, the width stays when the window grows.
    Frame().SetSize(60, 40, 900, 480);
    Settle();
    // The column was set by hand before the restart, so that choice must survive the restart and
    // keep the width fixed.
    EXPECT_EQ(View().GetListCtrl()->GetColumnWidth(1), 350);
    EXPECT_EQ(Frame().directoryBar->GetEntryCount(1), 2);
    EXPECT_EQ(Frame().directoryBar->GetComboBox(1)->GetSelection(), 0);
    // GetDirectory returns the path with a trailing slash added.
    EXPECT_EQ(Frame().directoryBar->GetDirectory(2), two.Root() + "/");
}

#ifdef __WXGTK__
// What a window manager does to the window: it puts a frame of `decor` around it and says so
// once the window is mapped. wx keeps the frame's size for the rest of the process; a new start
// of the program begins without it, which `ForgetFrames` brings back.
using Decor = wxTopLevelWindowGTK::DecorSize;
void ForgetFrames() {
    // A throwaway frame reports an empty frame size; it is destroyed right after, and ProcessIdle
    // completes the deferred destruction before the next start.
    auto* other = new wxFrame(nullptr, wxID_ANY, "");
    other->GTKUpdateDecorSize(Decor());
    other->Destroy();
    wxTheApp->ProcessIdle();
}

// Each case runs ten starts in a row. Every start must restore 720 by 480 and save the same size
// again, so the window manager's frame is never added to or taken from the stored size.
TEST_F(LayoutTest, TenStartsKeepTheStoredSize) {
    Decor titleAndBorder;
    titleAndBorder.left = titleAndBorder.right = titleAndBorder.bottom = 1;
    titleAndBorder.top = 24;
    for (const Decor& decor : {Decor(), titleAndBorder}) {
        SCOPED_TRACE(decor.top);
        // The profile is written only once per case; the later starts read what the previous Stop
        // saved.
        WriteProfile("[Layout]\nx=60\ny=40\ncx=720\ncy=480\n");
        for (int start = 0; start < 10; ++start) {
            SCOPED_TRACE(start);
            ForgetFrames();
            ASSERT_TRUE(Start());
            // The events run first so the window is shown before the frame size is reported, then
            // again so the frame can react to the report.
            RunEventsFor(std::chrono::milliseconds(20));
            Frame().GTKUpdateDecorSize(decor);
            RunEventsFor(std::chrono::milliseconds(50));
            EXPECT_EQ(Frame().GetSize(), wxSize(720, 480));
            Stop();
            platform::ProfileFile profile(ProfilePath());
            EXPECT_EQ(profile.GetInt("Layout", "cx", 0), 720);
            EXPECT_EQ(profile.GetInt("Layout", "cy", 0), 480);
        }
    }
}
#endif

TEST_F(LayoutTest, WithoutLayoutTheColumnsKeepTheirBuiltInWidths) {
    ASSERT_TRUE(Start());
    wxListCtrl* list = View().GetListCtrl();
    // The view builds six columns; none may be narrower than its built-in width, and the name
    // column is exactly 200.
    ASSERT_EQ(list->GetColumnCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_GE(list->GetColumnWidth(i), CDolvanikView::kDefaultWidths[i]);
    EXPECT_EQ(list->GetColumnWidth(1), 200);
}

// Without the filling the name column keeps its width whatever the window does; with it, the
// name column follows the window, never narrower than its built-in width, until the user sets
// its width by hand.
TEST_F(LayoutTest, NameColumnFillsTheRoomLeftOnlyWhenSwitchedOn) {
    for (const bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "filling" : "fixed");
        WriteProfile(fill ? "[Parameter]\nNamensspalteFuellen=1\n" : "");
        ASSERT_TRUE(Start());
        wxListCtrl* list = View().GetListCtrl();
        // The widths first shrink the window step by step, down to its minimum of 500, then widen
        // it again, so the name column is tested on the way down and on the way up.
        for (const int width : {1200, 640, 500, 1000}) {
            SCOPED_TRACE(width);
            Frame().SetSize(0, 0, width, 500);
            Settle();
            if (!fill) {
                EXPECT_EQ(list->GetColumnWidth(1), 200);
            } else if (list->GetColumnWidth(1) > 200) {
                EXPECT_EQ(FreeWidth(), 0);
            } else {
                EXPECT_EQ(list->GetColumnWidth(1), 200);
                EXPECT_LE(FreeWidth(), 0);
            }
        }
        // Another column set by hand: the name column gives the difference, or stays.
        const int name = list->GetColumnWidth(1);
        // Widening column 3 by 40 must shrink a filling name column by 40, for example from 560 to
        // 520, and leave a fixed one alone.
        DragColumn(3, list->GetColumnWidth(3) + 40);
        EXPECT_EQ(list->GetColumnWidth(1), fill ? name - 40 : name);
        // Dragging another column must not count as setting the name column by hand.
        EXPECT_FALSE(View().NameWidthByHand());
        Stop();
        {
            platform::ProfileFile profile(ProfilePath());
            // With filling on, col1fest is saved as 0; without it, the key is absent and the
            // default of -1 comes back.
            EXPECT_EQ(profile.GetInt("Layout", "col1fest", -1), fill ? 0 : -1);
        }
        ASSERT_TRUE(Start());
        if (fill) {
            EXPECT_EQ(FreeWidth(), 0);
        } else {
            EXPECT_EQ(View().GetListCtrl()->GetColumnWidth(1), 200);
        }
        // The name column set by hand keeps its width across a restart and a wider window.
        DragColumn(1, 300);
        Stop();
        ASSERT_TRUE(Start());
        Frame().SetSize(0, 0, 1100, 500);
        Settle();
        EXPECT_EQ(View().GetListCtrl()->GetColumnWidth(1), 300);
        Stop();
    }
}

TEST_F(LayoutTest, AbsurdLayoutStillOpensOnScreen) {
    const char* profiles[] = {
        "[Layout]\nx=-50000\ny=99999\ncx=-3\ncy=100000\ncol1=0\n",
        "[Layout]\nx=2147483647\ny=-2147483647\ncx=2147483647\ncy=1\n",
        "[Layout]\nx=abc\ny=\ncx=10\ncy=10\n",
    };
    for (const char* content : profiles) {
        SCOPED_TRACE(content);
        WriteProfile(content);
        ASSERT_TRUE(Start());
        // Display 0's client area is the area the window's top left must fall in.
        const wxRect screen = wxDisplay(0u).GetClientArea();
        const wxRect rect = Frame().GetRect();
        EXPECT_GE(rect.width, 500);
        EXPECT_GE(rect.height, 250);
        EXPECT_TRUE(screen.Contains(rect.GetTopLeft())) << rect.x << "," << rect.y;
        EXPECT_EQ(View().GetListCtrl()->GetColumnWidth(1), 200);
        Stop();
    }
}

// Column widths from a damaged or foreign profile are kept to a width that shows the rows, and
// only such widths are saved; 0 (or nothing) keeps the built-in width.
TEST_F(LayoutTest, ColumnWidthsAreKeptInRange) {
    const int minimum = CDolvanikView::kMinColumnWidth;
    const int maximum = CDolvanikView::kMaxColumnWidth;
    WriteProfile(
        "[Layout]\ncol0=2147483647\ncol1=-1\ncol2=4294967296\ncol3=5\ncol4=99999\ncol5=300\n");
    ASSERT_TRUE(Start());
    wxListCtrl* list = View().GetListCtrl();
    EXPECT_EQ(list->GetColumnWidth(0), maximum);
    EXPECT_EQ(list->GetColumnWidth(1), minimum);
    const int builtIn = list->GetColumnWidth(2);  // the stored value wraps to 0
    EXPECT_GE(builtIn, CDolvanikView::kDefaultWidths[2]);
    EXPECT_EQ(list->GetColumnWidth(3), minimum);
    EXPECT_EQ(list->GetColumnWidth(4), maximum);
    EXPECT_EQ(list->GetColumnWidth(5), 300);
    // The width is set without a drag event, yet it is still saved at the minimum, so the range
    // also applies when saving.
    list->SetColumnWidth(5, 3);  // dragged narrower than a column may be
    Stop();

    platform::ProfileFile profile(ProfilePath());
    // Only columns 5 and the ones read out of range change: column 5 goes from 300 to the minimum,
    // and column 2 is saved at its built-in width.
    const int saved[] = {maximum, minimum, builtIn, minimum, maximum, minimum};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(profile.GetInt("Layout", "col" + std::to_string(i), 0), saved[i]) << "col" << i;
    }
}

TEST_F(LayoutTest, HistoriesLoadAsStored) {
    // Duplicates in other letter case and empty values are skipped, every value read is
    // selected in turn, a CurSel outside the list leaves no selection.
    WriteProfile(
        "[Verzeichnis1]\nAnzahl=6\nCurSel=-1\nVerz0=/b\nVerz1=/A\nVerz2=/a\nVerz3=\n"
        "Verz4=/c/\nVerz5=\" /lead\"\n"
        "[Verzeichnis2]\nAnzahl=2\nCurSel=7\nVerz0=/x\nVerz1=/y\n");
    ASSERT_TRUE(Start());
    wxArrayString list1, list2;
    // The return value is expected to be the selected index: 0 in history 1, where " /lead" is
    // read last and sorts first, and -1 in history 2, whose CurSel of 7 is out of range.
    EXPECT_EQ(Frame().directoryBar->GetDirectoryList(1, list1), 0);
    // /a is dropped as a duplicate of /A and the empty Verz3 is skipped; the quotes around "
    // /lead" are removed but its leading space is kept, and the list comes back in ascending
    // order.
    EXPECT_EQ(wxJoin(list1, '|'), " /lead|/A|/b|/c/");
    EXPECT_EQ(Frame().directoryBar->GetDirectory(1), " /lead/");
    EXPECT_EQ(Frame().directoryBar->GetDirectoryList(2, list2), -1);
    EXPECT_EQ(list2.size(), 2u);
    // With nothing selected, the directory is the root.
    EXPECT_EQ(Frame().directoryBar->GetDirectory(2), "/");
}

TEST_F(LayoutTest, ThousandsOfEntriesAndAClaimOfMore) {
    std::string content = "[Verzeichnis1]\nAnzahl=2000000000\nCurSel=1\n";
    // i from 1500 up repeats the first half with /X in place of /x, for example i=1600 gives
    // /dir/100/X against /dir/100/x, so only 1500 entries stay.
    for (int i = 0; i < 3000; ++i) {
        content += "Verz" + std::to_string(i) + "=/dir/" + std::to_string(i % 1500) +
                   (i >= 1500 ? "/X" : "/x") + "\n";
    }
    WriteProfile(content);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().directoryBar->GetEntryCount(1), 1500);
    EXPECT_EQ(Frame().directoryBar->GetComboBox(1)->GetCount(), 1500u);
    EXPECT_EQ(Frame().directoryBar->GetComboBox(1)->GetSelection(), 1);
    Stop();
    platform::ProfileFile profile(ProfilePath());
    // The saved count is the number of entries actually kept, not the two billion claimed.
    EXPECT_EQ(profile.GetInt("Verzeichnis1", "Anzahl", 0), 1500);
}

TEST_F(LayoutTest, AShorterHistoryLeavesOldKeysThatAreNotRead) {
    WriteProfile(
        "[Verzeichnis1]\nAnzahl=5\nCurSel=0\nVerz0=/a\nVerz1=/b\nVerz2=/c\nVerz3=/d\n"
        "Verz4=/e\n");
    ASSERT_TRUE(Start());
    dialogs.messageAnswer = wxID_YES;
    // Two confirmed removals leave three entries; Restart saves and reads the profile again.
    Frame().directoryBar->RemoveEntry(1);
    Frame().directoryBar->RemoveEntry(1);
    Restart();
    EXPECT_EQ(Frame().directoryBar->GetEntryCount(1), 3);
    platform::ProfileFile profile(ProfilePath());
    // Saving rewrites only the first three keys and the count, so Verz4 stays in the file, and the
    // count of 3 keeps it from being read.
    EXPECT_EQ(profile.GetString("Verzeichnis1", "Verz4", ""), "/e");
}

}  // namespace
}  // namespace dolvanik::test
