// The clipboard dialog and the CSV export, on the rows of a real comparison run: what other
// programs find on the system clipboard, and the file that the save dialog names.
#include <sys/stat.h>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/dolvanik_doc.h"
#include "frame/main_frame.h"
#include "result_test_support.h"
#include "results/dlg_clip.h"
#include "results/dolvanik_view.h"
#include "rows/row_text.h"
#include "ui/command_ids.h"

namespace dolvanik::test {
namespace {

namespace fs = std::filesystem;

// --- Clipboard -----------------------------------------------------------------------------

// One press of "Zwischenablage" with the check boxes as given.
struct ClipPress {
    std::map<int, bool> ticks;
    std::string status;
    std::string text;  // what other programs read afterwards
};

class ClipboardTest : public ResultTest {
  protected:
    // Opens the dialog, notes its initial check boxes, makes the presses (each checked at once,
    // while the dialog is open) and closes it with "Schließen".
    void RunDialog(std::vector<ClipPress>& presses) {
        dialogs.answer = [&](wxDialog* dialog) {
            EXPECT_NE(dynamic_cast<CDlgClip*>(dialog), nullptr);
            dialog->InitDialog();
            markedEnabled = dialog->FindWindow(CDlgClip::kMarked)->IsEnabled();
            for (int id : {CDlgClip::kMarked, CDlgClip::kInDir1, CDlgClip::kInDir2,
                           CDlgClip::kWithDirectory}) {
                initial[id] = IsChecked(dialog, id);
            }
            for (ClipPress& press : presses) {
                for (const auto& [id, value] : press.ticks) Tick(dialog, id, value);
                Press(dialog, CDlgClip::kToClipboard);
                press.status = dialog->FindWindow(CDlgClip::kStatus)->GetLabel().utf8_str();
                press.text = ClipboardOfOtherPrograms();
            }
            return wxID_CANCEL;
        };
        Command(ids::kClipboard);
    }
    std::map<int, bool> initial;
    bool markedEnabled = false;
};

TEST_F(ClipboardTest, TheMarkedNamesInListOrderStayOnTheClipboardAfterTheDialogCloses) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ClickHeader(1);
    ClickHeader(1);  // by name, descending
    Select("diff.txt");
    Select("sub/deep.txt");
    Select("only2.txt");
    std::vector<ClipPress> presses(1);
    RunDialog(presses);

    EXPECT_TRUE(markedEnabled);
    EXPECT_EQ(initial, (std::map<int, bool>{{CDlgClip::kMarked, true},
                                            {CDlgClip::kInDir1, false},
                                            {CDlgClip::kInDir2, false},
                                            {CDlgClip::kWithDirectory, false}}));
    EXPECT_EQ(presses[0].status, "3 Datei(en) zur Zwischenablage");
    EXPECT_EQ(presses[0].text, "sub/deep.txt\nonly2.txt\ndiff.txt\n");
    EXPECT_EQ(ClipboardOfOtherPrograms(), presses[0].text);
}

// A key pressed on the list, sent as its shortcut table sends it.
void PressOnList(wxListCtrl& list, int code) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetControlDown(true);
    const int command = list.GetAcceleratorTable()->GetCommand(key);
    ASSERT_NE(command, -1);
    wxCommandEvent event(wxEVT_MENU, command);
    event.SetEventObject(&list);
    list.ProcessWindowEvent(event);
}

TEST_F(ClipboardTest, CtrlCPutsTheSelectedNamesOnTheClipboardOneALine) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ClickHeader(1);  // by name
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("vorher"));
    wxTheClipboard->Close();
    // Nothing selected: the clipboard stays.
    PressOnList(*View().GetListCtrl(), 'C');
    EXPECT_EQ(ClipboardOfOtherPrograms(), "vorher");
    Select("sub/deep.txt");
    Select("only1.txt");
    PressOnList(*View().GetListCtrl(), 'C');
    EXPECT_EQ(ClipboardOfOtherPrograms(), "only1.txt\nsub/deep.txt\n");
    EXPECT_TRUE(dialogs.shown.empty());
    // Ctrl+A takes every row shown.
    PressOnList(*View().GetListCtrl(), 'A');
    EXPECT_EQ(View().CountSelectedRows(), View().GetRowCount());
    EXPECT_EQ(SelectedNames(), Names());
    PressOnList(*View().GetListCtrl(), 'C');
    EXPECT_EQ(Lines(ClipboardOfOtherPrograms(), "\n"), Names());
}

TEST_F(ClipboardTest, EachOptionTakesItsRowsOnceWithTheDirectoryOfTheirSide) {
    Trees trees;
    // Directory 1 given with its separator, directory 2 without: each name gets exactly one.
    StartAndCompare(trees.one.Root() + "/", trees.two.Root());
    const std::string dir1 = trees.one.Root() + "/";
    const std::string dir2 = trees.two.Root() + "/";
    ClickHeader(1);  // by name
    Select("only1.txt");
    Select("same.txt");
    std::vector<ClipPress> presses = {
        // Selected, or present in directory 2: every row once; only2.txt from directory 2.
        {{{CDlgClip::kInDir2, true}, {CDlgClip::kWithDirectory, true}}, "", ""},
        // Present in directory 1 only, without directories.
        {{{CDlgClip::kMarked, false},
          {CDlgClip::kInDir2, false},
          {CDlgClip::kInDir1, true},
          {CDlgClip::kWithDirectory, false}},
         "",
         ""},
    };
    RunDialog(presses);

    EXPECT_EQ(presses[0].status, "7 Datei(en) zur Zwischenablage");
    EXPECT_EQ(presses[0].text, dir1 + "diff.txt\n" + dir1 + "Newer.txt\n" + dir1 + "older.txt\n" +
                                   dir1 + "only1.txt\n" + dir2 + "only2.txt\n" + dir1 +
                                   "same.txt\n" + dir1 + "sub/deep.txt\n");
    EXPECT_EQ(presses[1].status, "6 Datei(en) zur Zwischenablage");
    EXPECT_EQ(presses[1].text,
              "diff.txt\nNewer.txt\nolder.txt\nonly1.txt\nsame.txt\nsub/deep.txt\n");
}

TEST_F(ClipboardTest, WithoutASelectedRowNothingIsTakenAndTheClipboardStays) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("vorher"));
    wxTheClipboard->Close();
    std::vector<ClipPress> presses(1);
    RunDialog(presses);

    EXPECT_FALSE(markedEnabled);
    EXPECT_FALSE(initial[CDlgClip::kMarked]);
    EXPECT_EQ(presses[0].status, "0 Datei(en) zur Zwischenablage");
    EXPECT_EQ(presses[0].text, "vorher");
}

TEST_F(ClipboardTest, AClipboardThatCannotBeOpenedIsReported) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    Select("same.txt");
    // No other program can hold the X clipboard open; the one way its opening fails here is a
    // clipboard this process has open already (which wx also asserts on).
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("vorher"));
    const wxAssertHandler_t handler = wxSetAssertHandler(nullptr);
    std::vector<ClipPress> presses(1);
    RunDialog(presses);
    wxSetAssertHandler(handler);
    wxTheClipboard->Close();

    EXPECT_EQ(presses[0].status, "Fehler beim Kopieren zur Zwischenablage");
    EXPECT_EQ(ClipboardOfOtherPrograms(), "vorher");
}

// --- CSV export ----------------------------------------------------------------------------

class CsvTest : public ResultTest {
  protected:
    // Runs "Speichern ..." with the save dialog answered by `path` and filter `filter`; an empty
    // path cancels, and so does every further opening of the dialog.
    void Save(const std::string& path, int filter = 0) {
        saveDialogs = 0;
        dialogs.answer = [&, path, filter](wxDialog* dialog) {
            auto* files = dynamic_cast<wxFileDialog*>(dialog);
            EXPECT_NE(files, nullptr);
            if (files == nullptr) return wxID_CANCEL;
            style = files->GetWindowStyle();
            wildcard = files->GetWildcard().utf8_str();
            if (path.empty() || ++saveDialogs > 1) return wxID_CANCEL;
            files->SetPath(wxString::FromUTF8(path));
            files->SetFilterIndex(filter);
            // The GTK chooser takes its folder a moment later.
            for (int i = 0; i < 200 && files->GetPath() != wxString::FromUTF8(path); ++i) {
                wxTheApp->Yield(true);
                wxMilliSleep(10);
            }
            // Never let the export write where the test did not ask.
            if (files->GetPath() != wxString::FromUTF8(path)) {
                ADD_FAILURE() << "the save dialog does not take " << path;
                return wxID_CANCEL;
            }
            return wxID_OK;
        };
        Command(ids::kSaveCsv);
    }
    long style = 0;
    std::string wildcard;
    int saveDialogs = 0;
};

// The line of a row as the list shows it, with the empty cells at its end dropped.
std::string ShownLine(const std::vector<std::string>& cells) {
    std::string line;
    for (const std::string& cell : cells) line += cell + ";";
    while (!line.empty() && line.back() == ';') line.pop_back();
    return line;
}

TEST_F(CsvTest, WritesTheRowsInTheListsOrder) {
    Trees trees;
    TempTree out;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ClickHeader(2);
    ClickHeader(2);      // "Größe 1" descending
    Select("same.txt");  // marks make no difference
    const std::string file = out.Root() + "/ergebnis.csv";
    Save(out.Root() + "/ergebnis");  // the extension comes with the CSV filter

    EXPECT_NE(style & wxFD_SAVE, 0);
    EXPECT_NE(style & wxFD_OVERWRITE_PROMPT, 0);
    EXPECT_EQ(wildcard, "CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*");
    EXPECT_TRUE(Messages().empty());

    const std::vector<std::string> lines = Lines(ReadFile(file));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Kennzeichen;Dateiname;Größe 1;Datum 1;Größe 2;Datum 2");
    const std::string older1 = DateText(kTime - 1000), older2 = DateText(kTime + 40);
    EXPECT_EQ(lines[1], "1<2D;older.txt;12;" + older1 + ";12;" + older2);
    EXPECT_EQ(lines[6], "1;only1.txt;1;" + DateText(kTime + 60));
    EXPECT_EQ(lines[7], "2;only2.txt;;;2;" + DateText(kTime + 70));
    for (long row = 0; row < View().GetRowCount(); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < kColumnCount; ++column) cells.push_back(Cell(row, column));
        EXPECT_EQ(lines[static_cast<size_t>(row) + 1], ShownLine(cells)) << "row " << row;
    }
}

TEST_F(CsvTest, CancelWritesNothing) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    Save("");
    ASSERT_EQ(dialogs.shown.size(), 1u);  // the save dialog, and no message
}

// A name typed without extension gets ".csv"; the dialog asked only about the name as typed, so
// the program asks before it replaces the file that the extension names.
TEST_F(CsvTest, TheFileThatTheDefaultExtensionNamesIsReplacedOnlyAfterAsking) {
    Trees trees;
    TempTree out;
    out.File("ergebnis.csv", "keep me", kTime);
    StartAndCompare(trees.one.Root(), trees.two.Root());
    const std::string file = out.Root() + "/ergebnis.csv";

    dialogs.messageAnswer = wxID_NO;  // back to the save dialog, which is then cancelled
    Save(out.Root() + "/ergebnis");
    EXPECT_EQ(saveDialogs, 2);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(file), std::string::npos) << Messages()[0];
    EXPECT_EQ(ReadFile(file), "keep me");

    dialogs.shown.clear();
    dialogs.messageAnswer = wxID_YES;
    Save(out.Root() + "/ergebnis");
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Lines(ReadFile(file)).size(), 8u);

    // A name with its extension was asked about by the dialog itself.
    dialogs.shown.clear();
    Save(file);
    EXPECT_TRUE(Messages().empty());
}

struct CsvFailure {
    const char* what;
    int errorCode;
    int filter;
};

class CsvFailureTest : public CsvTest, public ::testing::WithParamInterface<CsvFailure> {};

TEST_P(CsvFailureTest, AMessageNamesTheFileAndTheReason) {
    const CsvFailure& c = GetParam();
    Trees trees;
    TempTree out;
    out.Directory("ergebnis.csv");
    StartAndCompare(trees.one.Root(), trees.two.Root());
    // A directory of the chosen name cannot be replaced by a file (also not by root); the full
    // device takes no line.
    const std::string path = c.errorCode == EISDIR ? out.Root() + "/ergebnis.csv" : "/dev/full";
    Save(path, c.filter);

    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(path), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(std::strerror(c.errorCode)), std::string::npos) << messages[0];
    EXPECT_TRUE(fs::is_directory(out.Root() + "/ergebnis.csv"));
}

INSTANTIATE_TEST_SUITE_P(Files, CsvFailureTest,
                         ::testing::Values(CsvFailure{"CannotBeCreated", EISDIR, 0},
                                           CsvFailure{"CannotBeWritten", ENOSPC, 1}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace dolvanik::test
