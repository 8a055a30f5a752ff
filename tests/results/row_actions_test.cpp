// Acting on rows: the context menu (how it opens, what it offers, what its commands start), the
// selected rows compared again, the rows of a copy compared again, the tool bar's swap button
// and the name cell of a pair spelled otherwise on each side.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "app/dolvanik_doc.h"
#include "engine/compare_host.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "frame/my_status_bar.h"
#include "result_test_support.h"
#include "results/dlg_copy.h"
#include "results/dlg_markieren.h"
#include "results/dolvanik_view.h"
#include "ui/command_ids.h"

namespace dolvanik::test {
namespace {

// A pair that differs, a file of each side, an equal pair, and a pair whose directory and name
// directory 2 spells in other letter case.
struct RowTrees {
    TempTree one, two;
    RowTrees() {
        one.File("pair.txt", "aaa", kTime);
        two.File("pair.txt", "bbbb", kTime);
        one.File("only1.txt", "x", kTime);
        two.File("only2.txt", "y", kTime);
        one.File("same.txt", "same", kTime);
        two.File("same.txt", "same", kTime);
        one.File("sub/Readme.TXT", "r", kTime);
        two.File("SUB/README.txt", "r", kTime);
    }
    std::string Path(int side, const std::string& name) const {
        return (side == 1 ? one.Root() : two.Root()) + "/" + name;
    }
};

// What the context menu offered when it was shown.
struct ShownMenu {
    int times = 0;
    std::map<int, bool> enabled;  // by command
    std::vector<std::string> labels;
};

class RowActionsTest : public ResultTest {
  protected:
    void SetUp() override {
        ResultTest::SetUp();
        const char* path = std::getenv("PATH");
        keptPath_ = path != nullptr ? path : "";
        // The recorder stands in for the compare program and the desktop's opener: each start
        // writes its arguments, one a line, into a file of its own beside it.
        for (const char* name : {"recorder", CMainFrame::kDefaultOpener}) {
            const std::string script = bin_.Root() + "/" + name;
            std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << bin_.Root()
                                  << "/calls/$$.tmp\"\nmv \"" << bin_.Root() << "/calls/$$.tmp\" \""
                                  << bin_.Root() << "/calls/$$\"\n";
            ::chmod(script.c_str(), 0755);
        }
        bin_.Directory("calls");
        ::setenv("PATH", (bin_.Root() + ":" + keptPath_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", keptPath_.c_str(), 1);
        ResultTest::TearDown();
    }

    void StartOn(const RowTrees& trees, const std::string& parameters = "") {
        WriteProfile("[Parameter]\nBeep=0\nVergleichsprogramm=recorder %1 %2\n" + parameters);
        StartAndCompare(trees.one.Root(), trees.two.Root());
        View().showMenu = [this](wxMenu& menu, const wxPoint&) {
            ++menu_.times;
            menu_.enabled.clear();
            menu_.labels.clear();
            for (const wxMenuItem* item : menu.GetMenuItems()) {
                if (item->IsSeparator()) continue;
                menu_.enabled[item->GetId()] = item->IsEnabled();
                menu_.labels.push_back(std::string(item->GetItemLabelText().utf8_str()));
            }
        };
    }

    std::set<std::string> Selected() {
        const std::vector<std::string> names = SelectedNames();
        return std::set<std::string>(names.begin(), names.end());
    }
    long RowOf(const std::string& name) {
        for (long row = 0; row < View().GetRowCount(); ++row) {
            if (Cell(row, 1) == name) return row;
        }
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    std::string FlagOf(const std::string& name) {
        const long row = RowOf(name);
        return row < 0 ? std::string() : Cell(row, 0);
    }
    wxWindow* RowsWindow() {
        wxListCtrl& list = *View().GetListCtrl();
        for (wxWindow* child : list.GetChildren()) {
            if (static_cast<const void*>(child) == static_cast<const void*>(list.m_mainWin))
                return child;
        }
        return &list;
    }

    // A right click at `screen`, as the system reports it to the list.
    void RightClickAt(const wxPoint& screen) {
        wxListCtrl* list = View().GetListCtrl();
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, list->GetId(), screen);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    }
    void RightClick(const std::string& name) {
        wxRect rect;
        ASSERT_TRUE(View().GetListCtrl()->GetItemRect(RowOf(name), rect));
        RightClickAt(
            View().GetListCtrl()->ClientToScreen(wxPoint(rect.x + 30, rect.y + rect.height / 2)));
    }
    void Key(int code, bool shift) {
        wxWindow* rows = RowsWindow();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetShiftDown(shift);
        key.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(key);
    }
    // A click on an item of the menu: its command goes to the list that showed it.
    void MenuCommand(int id) {
        wxListCtrl* list = View().GetListCtrl();
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    }

    // The argument lists of the recorder's starts, once `count` have come (or the time is up).
    std::multiset<std::vector<std::string>> Calls(size_t count) {
        const auto end = std::chrono::steady_clock::now() +
                         (count == 0 ? std::chrono::milliseconds(300) : std::chrono::seconds(20));
        std::multiset<std::vector<std::string>> calls;
        do {
            wxTheApp->Yield();  // the starts of wxExecute are reaped by the event loop
            calls.clear();
            DIR* dir = ::opendir((bin_.Root() + "/calls").c_str());
            while (const dirent* d = dir != nullptr ? ::readdir(dir) : nullptr) {
                const std::string name = d->d_name;
                if (name == "." || name == ".." || name.ends_with(".tmp")) continue;
                calls.insert(Lines(ReadFile(bin_.Root() + "/calls/" + name), "\n"));
            }
            if (dir != nullptr) ::closedir(dir);
            if (count != 0 && calls.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return calls;
    }

    ShownMenu menu_;
    TempTree bin_;
    std::string keptPath_;
};

// The menu opens on the row a right click hits (which becomes the selection unless it is
// selected already), on the focused row by the Menu key and Shift+F10, and not on the header.
TEST_F(RowActionsTest, TheMenuOpensOnTheRowItIsAskedFor) {
    RowTrees trees;
    StartOn(trees);
    Select("same.txt");
    RightClick("pair.txt");
    EXPECT_EQ(menu_.times, 1);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"pair.txt"});
    EXPECT_EQ(View().MenuRecord()->name, "pair.txt");
    EXPECT_EQ(
        menu_.labels,
        (std::vector<std::string>{
            "Paar im Vergleichsprogramm öffnen", "Datei 1 mit Standardprogramm öffnen",
            "Datei 2 mit Standardprogramm öffnen", "Beide Dateien mit Standardprogramm öffnen",
            "Ordner von Datei 1 öffnen", "Ordner von Datei 2 öffnen", "Namen kopieren",
            "Datensätze markieren ...", "Ausgewählte neu vergleichen"}));

    // On a row of the selection the selection stays: the commands take all of it.
    Select("only1.txt");
    RightClick("only1.txt");
    EXPECT_EQ(Selected(), (std::set<std::string>{"pair.txt", "only1.txt"}));
    EXPECT_EQ(View().MenuRecord()->name, "only1.txt");

    View().GetListCtrl()->SetItemState(RowOf("only2.txt"), wxLIST_STATE_FOCUSED,
                                       wxLIST_STATE_FOCUSED);
    Key(WXK_MENU, false);
    EXPECT_EQ(menu_.times, 3);
    EXPECT_EQ(View().MenuRecord()->name, "only2.txt");
    View().GetListCtrl()->SetItemState(RowOf("same.txt"), wxLIST_STATE_FOCUSED,
                                       wxLIST_STATE_FOCUSED);
    Key(WXK_F10, true);
    EXPECT_EQ(menu_.times, 4);
    EXPECT_EQ(View().MenuRecord()->name, "same.txt");
    Key(WXK_F10, false);  // F10 alone is no request for the menu
    EXPECT_EQ(menu_.times, 4);

    RightClickAt(View().GetListCtrl()->GetScreenPosition() + wxPoint(20, 5));  // the header
    EXPECT_EQ(menu_.times, 4);
}

// Each file command is offered where the row has the file; the commands on the rows while rows
// are selected.
TEST_F(RowActionsTest, TheMenuGreysWhatTheRowLacks) {
    RowTrees trees;
    StartOn(trees);
    using namespace ids;
    const struct {
        const char* row;  // empty: a click below the rows
        std::vector<int> greyed;
    } cases[] = {
        {"pair.txt", {}},
        {"sub/Readme.TXT", {}},
        {"only1.txt", {kRowComparePair, kRowOpen2, kRowOpenBoth, kRowFolder2}},
        {"only2.txt", {kRowComparePair, kRowOpen1, kRowOpenBoth, kRowFolder1}},
        {"",
         {kRowComparePair, kRowOpen1, kRowOpen2, kRowOpenBoth, kRowFolder1, kRowFolder2,
          kRowCopyNames, kRecompareSelected}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        View().GetListCtrl()->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        if (*c.row != '\0') {
            RightClick(c.row);
        } else {
            wxRect last;
            View().GetListCtrl()->GetItemRect(View().GetRowCount() - 1, last);
            RightClickAt(View().GetListCtrl()->ClientToScreen(
                wxPoint(last.x + 30, last.GetBottom() + 3 * last.height)));
        }
        std::map<int, bool> expected;
        for (const auto& [id, enabled] : menu_.enabled) expected[id] = true;
        for (const int id : c.greyed) expected[id] = false;
        EXPECT_EQ(menu_.enabled, expected);
        EXPECT_EQ(menu_.enabled.size(), 9u);
    }
}

// The file commands start the compare program or the desktop's opener with the record's files
// (directory 2's file by its own spelling) or their folders, as argument vectors.
TEST_F(RowActionsTest, TheFileCommandsStartTheirProgramWithThePaths) {
    RowTrees trees;
    StartOn(trees);
    const std::string d1 = trees.one.Root() + "/";
    const std::string d2 = trees.two.Root() + "/";
    using CallSet = std::multiset<std::vector<std::string>>;
    const struct {
        const char* what;
        const char* row;
        int command;
        CallSet calls;
    } cases[] = {
        {"ComparePair", "pair.txt", ids::kRowComparePair, {{d1 + "pair.txt", d2 + "pair.txt"}}},
        {"Open1", "pair.txt", ids::kRowOpen1, {{d1 + "pair.txt"}}},
        {"Open2InItsSpelling", "sub/Readme.TXT", ids::kRowOpen2, {{d2 + "SUB/README.txt"}}},
        {"OpenBoth", "pair.txt", ids::kRowOpenBoth, {{d1 + "pair.txt"}, {d2 + "pair.txt"}}},
        {"Folder1", "sub/Readme.TXT", ids::kRowFolder1, {{d1 + "sub/"}}},
        {"Folder2InItsSpelling", "sub/Readme.TXT", ids::kRowFolder2, {{d2 + "SUB/"}}},
        {"FolderAtTheTop", "only2.txt", ids::kRowFolder2, {{d2}}},
        {"NoFileNoStart", "only1.txt", ids::kRowOpen2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(bin_.Root() + "/calls");
        bin_.Directory("calls");
        RightClick(c.row);
        MenuCommand(c.command);
        EXPECT_EQ(Calls(c.calls.size()), c.calls);
        EXPECT_TRUE(Messages().empty());
    }
}

// Copying the names, marking and comparing again reach their commands from the menu.
TEST_F(RowActionsTest, TheCommandsOnTheSelectedRowsWorkFromTheMenu) {
    RowTrees trees;
    StartOn(trees);
    Select("only2.txt");
    RightClick("pair.txt");  // not selected: it becomes the selection
    MenuCommand(ids::kRowCopyNames);
    EXPECT_EQ(ClipboardOfOtherPrograms(), "pair.txt\n");

    bool marking = false;
    dialogs.answer = [&](wxDialog* dialog) {
        marking = dynamic_cast<CDlgMarkieren*>(dialog) != nullptr;
        return wxID_CANCEL;
    };
    MenuCommand(ids::kMarkRecords);
    EXPECT_TRUE(marking);

    trees.two.File("pair.txt", "aaa", kTime);
    MenuCommand(ids::kRecompareSelected);
    EXPECT_EQ(FlagOf("pair.txt"), "=");
}

// "Bearbeiten" > "Ausgewählte neu vergleichen": the selected rows show what their files are now,
// the others stay as they were; a row whose files are both gone leaves the list.
TEST_F(RowActionsTest, SelectedRowsAreComparedAgain) {
    RowTrees trees;
    trees.one.File("gone.txt", "g", kTime);
    trees.two.File("gone.txt", "g", kTime);
    StartOn(trees);
    UpdateUi();
    EXPECT_FALSE(MenuEnabled(ids::kRecompareSelected));
    EXPECT_EQ(Frame().GetMenuBar()->GetLabel(ids::kRecompareSelected),
              wxString::FromUTF8("&Ausgewählte neu vergleichen"));

    trees.two.File("pair.txt", "aaa", kTime);      // now equal
    trees.two.File("only1.txt", "x", kTime + 60);  // now on both sides, the target newer
    ::unlink(trees.Path(1, "gone.txt").c_str());   // gone from both
    ::unlink(trees.Path(2, "gone.txt").c_str());
    trees.two.File("same.txt", "changed", kTime);  // not selected: stays "="
    for (const char* name : {"pair.txt", "only1.txt", "gone.txt"}) Select(name);
    EXPECT_TRUE(MenuEnabled(ids::kRecompareSelected));
    const long rows = View().GetRowCount();
    Command(ids::kRecompareSelected);

    EXPECT_EQ(FlagOf("pair.txt"), "=");
    EXPECT_EQ(FlagOf("only1.txt"), "1<2D");
    EXPECT_EQ(Cell(RowOf("only1.txt"), 4), "1");
    EXPECT_EQ(FlagOf("same.txt"), "=");
    EXPECT_EQ(View().GetRowCount(), rows - 1);
    for (const std::string& name : Names()) EXPECT_NE(name, "gone.txt");
    EXPECT_EQ(Doc().result.entries.size(), static_cast<size_t>(rows - 1));
    EXPECT_EQ(Selected(), (std::set<std::string>{"pair.txt", "only1.txt"}));
    EXPECT_EQ(Frame().statusBar->GetPaneText(0).utf8_string(),
              "Dateien neu verglichen: 3, davon auf keiner Seite mehr vorhanden (aus der Liste "
              "genommen): 1");
    EXPECT_EQ(Frame().statusBar->GetPaneText(kPaneFiles).utf8_string(),
              "Dateien: " + std::to_string(rows - 1));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(dialogs.shown.empty());  // no summary: this is no run
}

// With `NachKopierenVergleichen` the rows the copy dialog worked on show their new flags when it
// closes; without it they keep the flags of the run.
TEST_F(RowActionsTest, TheRowsOfACopyAreComparedAgainWhenSet) {
    const struct {
        const char* what;
        bool setting;
        bool move;
        std::string pairFlag, only1Flag;
    } cases[] = {
        {"CopyWithSetting", true, false, "=", "="},
        // Moving refuses the existing target of the pair, and takes the file of "1" away.
        {"MoveWithSetting", true, true, "<>", "2"},
        {"CopyWithoutSetting", false, false, "<>", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.Reset();
        RowTrees trees;
        StartOn(trees, c.setting ? "NachKopierenVergleichen=1\n" : "");
        Select("pair.txt");
        Select("only1.txt");
        dialogs.answer = [&](wxDialog* dialog) {
            auto* copy = dynamic_cast<CDlgCopy*>(dialog);
            if (copy == nullptr) return wxID_CANCEL;
            copy->InitDialog();
            copy->SetMoveFiles(c.move);
            Press(copy, CDlgCopy::kCopyButton);
            return wxID_CANCEL;
        };
        Command(ids::kCopyMarked);
        EXPECT_EQ(FlagOf("pair.txt"), c.pairFlag);
        EXPECT_EQ(FlagOf("only1.txt"), c.only1Flag);
        Stop();
    }
}

// After a copy to another machine the rows are compared again there: a new file under the
// spelling the far target has for its directories. The far end is connected to once for the
// run, once for the copy, and once for the recompare, which reads and asks its spellings
// through one connection.
TEST_F(RowActionsTest, TheRowsOfACopyToAnotherMachineAreComparedAgainThere) {
    TempTree scripts;
    const std::string starts = scripts.Root() + "/starts";
    scripts.File(
        "far-end",
        "#!/bin/sh\necho started >> '" + starts + "'\nexec '" + DOLVANIK_CLI_PATH + "' --serve\n",
        kTime);
    const std::string farEnd = scripts.Root() + "/far-end";
    ASSERT_EQ(::chmod(farEnd.c_str(), 0755), 0);
    RowTrees trees;
    trees.one.File("sub/new.txt", "n", kTime);
    WriteProfile("[Parameter]\nBeep=0\nNachKopierenVergleichen=1\nSshProgramm=" + farEnd + "\n");
    StartAndCompare(trees.one.Root(), "testhost:" + trees.two.Root());
    ASSERT_EQ(FlagOf("sub/new.txt"), "1");
    Select("sub/new.txt");
    Select("pair.txt");
    dialogs.answer = [&](wxDialog* dialog) {
        auto* copy = dynamic_cast<CDlgCopy*>(dialog);
        if (copy == nullptr) return wxID_CANCEL;
        copy->InitDialog();
        Press(copy, CDlgCopy::kCopyButton);
        return wxID_CANCEL;
    };
    Command(ids::kCopyMarked);
    EXPECT_EQ(ReadFile(trees.Path(2, "SUB/new.txt")), "n");
    EXPECT_EQ(FlagOf("sub/new.txt"), "=");
    EXPECT_EQ(FlagOf("pair.txt"), "=");
    EXPECT_EQ(ReadFile(starts), "started\nstarted\nstarted\n");
}

// A copy dialog closed without a transfer compares nothing again.
TEST_F(RowActionsTest, AClosedCopyDialogComparesNothing) {
    RowTrees trees;
    StartOn(trees, "NachKopierenVergleichen=1\n");
    Select("pair.txt");
    trees.two.File("pair.txt", "aaa", kTime);
    dialogs.answer = [](wxDialog*) { return wxID_CANCEL; };
    Command(ids::kCopyMarked);
    EXPECT_EQ(FlagOf("pair.txt"), "<>");
}

// The tool bar's button swaps the directories as the menu's command does, with its tip.
TEST_F(RowActionsTest, TheSwapButtonSwapsTheDirectories) {
    RowTrees trees;
    StartOn(trees);
    wxToolBar& bar = *Frame().toolBar;
    ASSERT_NE(bar.FindById(ids::kSwapDirectories), nullptr);
    EXPECT_EQ(bar.GetToolShortHelp(ids::kSwapDirectories), "Verzeichnisse tauschen");
    EXPECT_TRUE(ToolEnabled(ids::kSwapDirectories));
    bar.OnLeftClick(ids::kSwapDirectories, false);  // what GTK calls on a click
    EXPECT_EQ(Frame().directoryBar->GetDirectory(1), trees.two.Root() + "/");
    EXPECT_EQ(Frame().directoryBar->GetDirectory(2), trees.one.Root() + "/");
}

// The name cell of a case-only pair: its name, or with `BeideSchreibweisen` both spellings. The
// CSV file and the clipboard keep the name either way.
TEST_F(RowActionsTest, ACaseOnlyPairShowsBothSpellingsWhenSet) {
    for (const bool both : {false, true}) {
        SCOPED_TRACE(both);
        RowTrees trees;
        StartOn(trees, both ? "BeideSchreibweisen=1\n" : "");
        const std::string shown = both ? "sub/Readme.TXT / SUB/README.txt" : "sub/Readme.TXT";
        const long row = RowOf(shown);
        ASSERT_GE(row, 0);
        EXPECT_EQ(Cell(row, 0), "=");
        EXPECT_EQ(FlagOf("pair.txt"), "<>");  // a name spelled alike shows once
        Select(shown);
        ASSERT_TRUE(View().CopySelectedNames());
        EXPECT_EQ(ClipboardOfOtherPrograms(), "sub/Readme.TXT\n");
        TempTree out;
        const std::string csv = out.Root() + "/rows.csv";
        ASSERT_TRUE(Frame().WriteCsv(wxString::FromUTF8(csv)));
        const std::string text = ReadFile(csv);
        EXPECT_NE(text.find(";sub/Readme.TXT;"), std::string::npos) << text;
        EXPECT_EQ(text.find("README"), std::string::npos) << text;
        Stop();
    }
}

}  // namespace
}  // namespace dolvanik::test
