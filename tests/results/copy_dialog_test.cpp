// The copy dialog on the marked rows of a real comparison run: the files copied or moved, the
// log, the message boxes, the result line, and the source tree, which only loses what was moved.
#include <sys/stat.h>
#include <unistd.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/dolvanik_doc.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "platform/system_error.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "result_test_support.h"
#include "results/dlg_copy.h"
#include "results/dolvanik_view.h"
#include "results/result_document.h"
#include "tests/support/full_file_system.h"
#include "ui/command_ids.h"

namespace dolvanik::test {
namespace {

// Source and target: files only in the source (one at the top, one in a directory the target
// lacks, one in a directory where the target has a file of that name), a pair that differs, an
// equal pair, and a file only in the target.
struct CopyTrees {
    TempTree one, two, logDir;
    CopyTrees() {
        one.File("a.txt", "A1", kTime);
        one.File("neu/b.txt", "B", kTime);
        one.File("block/c.txt", "C", kTime);
        two.File("block", "a file where the directory would go", kTime);
        one.File("diff.txt", "eins", kTime);
        two.File("diff.txt", "zwei!", kTime);
        one.File("keep.txt", "same", kTime);
        two.File("keep.txt", "same", kTime);
        two.File("only2.txt", "Z", kTime);
    }
    std::string Source() const { return one.Root() + "/"; }
    std::string Target() const { return two.Root() + "/"; }
    std::string Log() const { return logDir.Root() + "/copy.log"; }
};

// What the dialog showed after each press of its button.
struct AfterPress {
    std::string result;
    std::string button;
    std::string currentName;
    int progress = -1;
    size_t messages = 0;  // message boxes so far
    std::string log;      // the log file so far
};

class CopyTest : public ResultTest {
  protected:
    // Starts with the log named in the settings (and `settings` besides), compares, marks with
    // the default choices ("<>" and "1"), sorts by name and adds the row of only2.txt by hand.
    void Prepare(const CopyTrees& trees, const std::string& settings = "") {
        WriteProfile("[Parameter]\nLogdatei=" + trees.Log() + "\n" + settings);
        StartAndCompare(trees.one.Root(), trees.two.Root());
        dialogs.answer = [](wxDialog* dialog) {
            dialog->InitDialog();
            dialog->TransferDataFromWindow();
            return wxID_OK;
        };
        Command(ids::kMarkRecords);
        ClickHeader(1);
        Select("only2.txt");
        ASSERT_EQ(SelectedNames(), (std::vector<std::string>{"a.txt", "block/c.txt", "diff.txt",
                                                             "neu/b.txt", "only2.txt"}));
        dialogs.shown.clear();
    }

    // Opens the copy dialog and notes what it shows at first; `inside` clicks in it, and each
    // PressCopy records what it shows after the press.
    void RunDialog(const std::function<void(CDlgCopy&)>& inside) {
        dialogs.answer = [&](wxDialog* dialog) {
            auto* copy = dynamic_cast<CDlgCopy*>(dialog);
            EXPECT_NE(copy, nullptr);
            if (copy == nullptr) return wxID_CANCEL;
            copy->InitDialog();
            countLine = copy->CountLine().utf8_str();
            sourceShown = Text(copy, CDlgCopy::kSourceDir);
            targetShown = Text(copy, CDlgCopy::kTargetDir);
            buttonAtStart = copy->ButtonText().utf8_str();
            resultAtStart = copy->ResultLine().utf8_str();
            inside(*copy);
            return wxID_CANCEL;
        };
        Command(ids::kCopyMarked);
    }
    void PressCopy(CDlgCopy& dialog, const std::string& log) {
        Press(&dialog, CDlgCopy::kCopyButton);
        AfterPress after;
        after.result = dialog.ResultLine().utf8_str();
        after.button = dialog.ButtonText().utf8_str();
        after.currentName = Text(&dialog, CDlgCopy::kCurrentName);
        after.progress = dynamic_cast<wxGauge*>(dialog.FindWindow(CDlgCopy::kProgress))->GetValue();
        after.messages = Messages().size();
        after.log = ReadFile(log);
        EXPECT_TRUE(dialog.FindWindow(CDlgCopy::kCopyButton)->IsEnabled());
        presses.push_back(after);
    }
    static std::string Text(wxWindow* dialog, int id) {
        return std::string(
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id))->GetValue().utf8_str());
    }

    std::string countLine, sourceShown, targetShown, buttonAtStart, resultAtStart;
    std::vector<AfterPress> presses;
};

// The failure text of a copy (or a move), with the system's code and its reason.
std::string Failed(const std::string& path, int code, bool move = false) {
    return "Datei: " + path + " kann nicht " + (move ? "verschoben" : "kopiert") +
           " werden.\nFehlercode = " + std::to_string(code) + " (" +
           platform::SystemErrorText(code) + ")\n";
}

TEST_F(CopyTest, CopiesTheMarkedFilesLogsEveryStepAndReportsEachFailure) {
    CopyTrees trees;
    Prepare(trees);
    const auto sourceBefore = Files(trees.one.Root());
    const auto namesBefore = Names();
    const auto flagsBefore = Column(0);
    RunDialog([&](CDlgCopy& dialog) { PressCopy(dialog, trees.Log()); });

    EXPECT_EQ(countLine, "Es werden alle markierten Dateien (Anzahl = 5)");
    EXPECT_EQ(sourceShown, trees.Source());
    EXPECT_EQ(targetShown, trees.Target());
    EXPECT_EQ(buttonAtStart, "Kopieren");
    EXPECT_EQ(resultAtStart, "");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].result, "Dateien erfolgreich kopiert = 3. (Fehler = 2)");
    EXPECT_EQ(presses[0].button, "Kopieren");
    EXPECT_EQ(presses[0].currentName, "only2.txt");
    EXPECT_EQ(presses[0].progress, 5);

    const std::string S = trees.Source(), T = trees.Target();
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Verzeichnis: " + T + "block/ kann nicht angelegt werden.",
                              Failed(S + "block/c.txt", EEXIST),
                              Failed(S + "only2.txt", ENOENT),
                          }));
    EXPECT_EQ(Lines(presses[0].log),
              (std::vector<std::string>{
                  "Kopiere Datei von: " + S + "a.txt nach " + T + "a.txt",
                  "Bilde neues Verzeichnis: " + T + "block/",
                  "Verzeichnis: " + T + "block/ kann nicht angelegt werden.",
                  "Datei: " + S + "block/c.txt kann nicht kopiert werden.",
                  "Fehlercode = " + std::to_string(EEXIST) + " (" +
                      platform::SystemErrorText(EEXIST) + ")",
                  "",
                  "Kopiere Datei von: " + S + "diff.txt nach " + T + "diff.txt",
                  "Bilde neues Verzeichnis: " + T + "neu/",
                  "Kopiere Datei von: " + S + "neu/b.txt nach " + T + "neu/b.txt",
                  "Kopiere Datei von: " + S + "only2.txt nach " + T + "only2.txt",
                  "Datei: " + S + "only2.txt kann nicht kopiert werden.",
                  "Fehlercode = " + std::to_string(ENOENT) + " (" +
                      platform::SystemErrorText(ENOENT) + ")",
                  "",
              }));

    EXPECT_EQ(Files(trees.one.Root()), sourceBefore);
    EXPECT_EQ(Files(trees.two.Root()), (std::map<std::string, std::string>{
                                           {"a.txt", "A1"},
                                           {"block", "a file where the directory would go"},
                                           {"diff.txt", "eins"},
                                           {"keep.txt", "same"},
                                           {"neu/b.txt", "B"},
                                           {"only2.txt", "Z"},
                                       }));
    // The list is left as it was: same rows, flags and marks.
    EXPECT_EQ(Names(), namesBefore);
    EXPECT_EQ(Column(0), flagsBefore);
    EXPECT_EQ(SelectedNames().size(), 5u);
}

// A directory of the run on another machine: the dialog copies there, and from there, as it
// does here, with the same messages and log, each naming the far files as the user named their
// directory. (The far end is `dolvanik-cli --serve` here, started by a script in place of ssh.)
TEST_F(CopyTest, CopiesToAndFromAnotherMachineAsItDoesHere) {
    TempTree scripts;
    scripts.File("far-end", std::string("#!/bin/sh\nexec '") + DOLVANIK_CLI_PATH + "' --serve\n",
                 kTime);
    const std::string farEnd = scripts.Root() + "/far-end";
    ASSERT_EQ(::chmod(farEnd.c_str(), 0755), 0);
    for (const bool targetFar : {true, false}) {
        SCOPED_TRACE(targetFar ? "to the far end" : "from the far end");
        dialogs.Reset();
        CopyTrees trees;
        Prepare(trees, "SshProgramm=" + farEnd + "\n");
        // The run's directory as a comparison with a far tree keeps it.
        auto* document = dynamic_cast<ResultDocument*>(View().GetDocument());
        ASSERT_NE(document, nullptr);
        std::string& far = targetFar ? document->result.runDir2 : document->result.runDir1;
        far = "testhost:" + (targetFar ? trees.Target() : trees.Source());
        presses.clear();
        RunDialog([&](CDlgCopy& dialog) { PressCopy(dialog, trees.Log()); });

        const std::string S = targetFar ? trees.Source() : "testhost:" + trees.Source();
        const std::string T = targetFar ? "testhost:" + trees.Target() : trees.Target();
        EXPECT_EQ(sourceShown, S);
        EXPECT_EQ(targetShown, T);
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_EQ(presses[0].result, "Dateien erfolgreich kopiert = 3. (Fehler = 2)");
        EXPECT_EQ(Messages(), (std::vector<std::string>{
                                  "Verzeichnis: " + T + "block/ kann nicht angelegt werden.",
                                  Failed(S + "block/c.txt", EEXIST),
                                  Failed(S + "only2.txt", ENOENT),
                              }));
        const std::vector<std::string> log = Lines(presses[0].log);
        ASSERT_EQ(log.size(), 13u);
        EXPECT_EQ(log[0], "Kopiere Datei von: " + S + "a.txt nach " + T + "a.txt");
        EXPECT_EQ(log[7], "Bilde neues Verzeichnis: " + T + "neu/");
        EXPECT_EQ(Files(trees.two.Root()), (std::map<std::string, std::string>{
                                               {"a.txt", "A1"},
                                               {"block", "a file where the directory would go"},
                                               {"diff.txt", "eins"},
                                               {"keep.txt", "same"},
                                               {"neu/b.txt", "B"},
                                               {"only2.txt", "Z"},
                                           }));
        Stop();
    }
}

TEST_F(CopyTest, MovingNeverReplacesATargetAndTheCheckBoxSwitchesTheButton) {
    CopyTrees trees;
    Prepare(trees);
    auto sourceAfter = Files(trees.one.Root());
    std::string buttonMoving, buttonCopyingAgain;
    RunDialog([&](CDlgCopy& dialog) {
        Tick(&dialog, CDlgCopy::kMoveFiles, true);
        buttonMoving = dialog.ButtonText().utf8_str();
        PressCopy(dialog, trees.Log());
        PressCopy(dialog, trees.Log());  // again: what was moved is gone now
        Tick(&dialog, CDlgCopy::kMoveFiles, false);
        buttonCopyingAgain = dialog.ButtonText().utf8_str();
        PressCopy(dialog, trees.Log());
    });
    EXPECT_EQ(buttonMoving, "Verschieben");
    EXPECT_EQ(buttonCopyingAgain, "Kopieren");
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].result, "Dateien erfolgreich verschoben = 2. (Fehler = 3)");
    EXPECT_EQ(presses[0].button, "Verschieben");
    EXPECT_EQ(presses[1].result, "Dateien erfolgreich verschoben = 0. (Fehler = 5)");
    // Copying once more: only diff.txt still has its source.
    EXPECT_EQ(presses[2].result, "Dateien erfolgreich kopiert = 1. (Fehler = 4)");
    EXPECT_EQ(presses[2].progress, 5);

    const std::string S = trees.Source(), T = trees.Target();
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(presses[0].messages, 4u);
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 4),
              (std::vector<std::string>{
                  "Verzeichnis: " + T + "block/ kann nicht angelegt werden.",
                  Failed(S + "block/c.txt", EEXIST, true),
                  Failed(S + "diff.txt", EEXIST, true),
                  Failed(S + "only2.txt", ENOENT, true),
              }));
    EXPECT_EQ(presses[1].messages - presses[0].messages, 6u);
    const std::vector<std::string> firstLog = Lines(presses[0].log);
    ASSERT_GE(firstLog.size(), 1u);
    EXPECT_EQ(firstLog[0], "Verschiebe Datei von: " + S + "a.txt nach " + T + "a.txt");

    sourceAfter.erase("a.txt");
    sourceAfter.erase("neu/b.txt");
    EXPECT_EQ(Files(trees.one.Root()), sourceAfter);
    EXPECT_EQ(Files(trees.two.Root()), (std::map<std::string, std::string>{
                                           {"a.txt", "A1"},
                                           {"block", "a file where the directory would go"},
                                           {"diff.txt", "eins"},  // by the last, copying press
                                           {"keep.txt", "same"},
                                           {"neu/b.txt", "B"},
                                           {"only2.txt", "Z"},
                                       }));
    // Moved files keep their rows and flags until the next run.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"a.txt", "block", "block/c.txt", "diff.txt",
                                                   "keep.txt", "neu/b.txt", "only2.txt"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "1", "<>", "=", "1", "2"}));
}

TEST_F(CopyTest, WithoutALogTheTransferRunsTheSame) {
    CopyTrees trees;
    ASSERT_TRUE(Start());
    RunCompare(trees.one.Root(), trees.two.Root());
    Select("a.txt");
    dialogs.shown.clear();
    RunDialog([&](CDlgCopy& dialog) { PressCopy(dialog, trees.Log()); });
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].result, "Dateien erfolgreich kopiert = 1. (Fehler = 0)");
    EXPECT_EQ(ReadFile(trees.two.Root() + "/a.txt"), "A1");
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Files(trees.logDir.Root()).empty());
}

// A log on a full disk: every file is copied all the same, and each transfer tells once that its
// log is incomplete, not once for every line that did not fit.
TEST_F(CopyTest, ALogOnAFullDiskIsToldOncePerTransferAndTheCopyGoesOn) {
    FullFileSystem full;
    if (full.Path().empty()) GTEST_SKIP() << full.Reason();
    CopyTrees trees;
    const std::string log = full.Path() + "copy.log";
    WriteProfile("[Parameter]\nLogdatei=" + log + "\n");
    ASSERT_TRUE(Start());
    RunCompare(trees.one.Root(), trees.two.Root());
    for (const char* name : {"a.txt", "diff.txt", "neu/b.txt"}) Select(name);
    dialogs.shown.clear();
    RunDialog([&](CDlgCopy& dialog) {
        PressCopy(dialog, log);
        PressCopy(dialog, log);
    });
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].result, "Dateien erfolgreich kopiert = 3. (Fehler = 0)");
    EXPECT_EQ(presses[0].messages, 1u);
    const std::string told = res::Format<res::IDS_LOG_WRITE_FAILED>(log, std::strerror(ENOSPC));
    EXPECT_EQ(Messages(), (std::vector<std::string>{told, told}));
    EXPECT_EQ(ReadFile(trees.two.Root() + "/a.txt"), "A1");
    EXPECT_EQ(ReadFile(trees.two.Root() + "/diff.txt"), "eins");
    EXPECT_EQ(ReadFile(trees.two.Root() + "/neu/b.txt"), "B");
}

// An empty directory field stands for the root: before the dialog writes into it, or moves files
// out of it, it asks, "Nein" being the default, and "Nein" leaves everything as it was.
TEST_F(CopyTest, AsksBeforeWritingIntoTheRootOrMovingOutOfIt) {
    const std::string intoRoot = res::LoadString(res::IDS_TARGET_IS_ROOT);
    const std::string outOfRoot = res::LoadString(res::IDS_SOURCE_IS_ROOT);
    const struct {
        const char* label;
        bool rootIsTarget;  // otherwise the root is the source
        bool move;
        int answer;
        std::string question;  // empty: none
    } cases[] = {
        {"copy into the root, no", true, false, wxID_NO, intoRoot},
        {"move into the root, no", true, true, wxID_NO, intoRoot},
        {"copy into the root, yes", true, false, wxID_YES, intoRoot},
        {"move out of the root, no", false, true, wxID_NO, outOfRoot},
        {"move out of the root, yes", false, true, wxID_YES, outOfRoot},
        {"copy out of the root", false, false, wxID_NO, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempTree tree, logDir;
        // A name the root does not hold, whose source is gone by the time of the transfer: a
        // transfer that runs fails on it and writes nothing.
        const std::string name = "dolvanik-test-" + tree.Root().substr(tree.Root().rfind('/') + 1);
        tree.File(name, "x", kTime);
        const std::string log = logDir.Root() + "/copy.log";
        WriteProfile("[Parameter]\nLogdatei=" + log + "\n");
        ASSERT_TRUE(Start());
        Tick(Frame().directoryBar, ids::kWithSubdirectories, false);
        Frame().directoryBar->AddDirectory(c.rootIsTarget ? 1 : 2, wxString::FromUTF8(tree.Root()));
        Frame().directoryBar->SelectEntry(c.rootIsTarget ? 2 : 1, 99);  // an empty field
        Command(ids::kCompare);
        Select(name);
        ASSERT_EQ(SelectedNames(), std::vector<std::string>{name});
        ASSERT_EQ(::unlink((tree.Root() + "/" + name).c_str()), 0);
        dialogs.shown.clear();
        dialogs.messageAnswer = c.answer;
        std::string result;
        RunDialog([&](CDlgCopy& dialog) {
            Tick(&dialog, CDlgCopy::kMoveFiles, c.move);
            Press(&dialog, CDlgCopy::kCopyButton);
            result = dialog.ResultLine().utf8_str();
        });
        const bool asked = !c.question.empty();
        const bool runs = !asked || c.answer == wxID_YES;
        std::vector<std::string> messages = Messages();
        ASSERT_EQ(messages.size(), (asked ? 1u : 0u) + (runs ? 1u : 0u));
        if (asked) {
            EXPECT_EQ(messages[0], c.question);
            EXPECT_NE(dialogs.shown[1].style & wxNO_DEFAULT, 0) << "Nein is the default";
        }
        EXPECT_EQ(result.empty(), !runs) << result;
        EXPECT_EQ(ReadFile(log).empty(), !runs);
        EXPECT_NE(::access(("/" + name).c_str(), F_OK), 0);
        Stop();
        dialogs.messageAnswer = wxID_OK;
    }
}

// The right end of the progress bar as it stands on the screen, taken as another program (a
// screenshot tool) sees it.
wxImage RightEndOnScreen(wxGauge& gauge, const std::string& file) {
    const wxRect rect = gauge.GetScreenRect();
    const int width = std::max(2, rect.width / 10);
    const std::string command = "import -window root -crop " + std::to_string(width) + "x" +
                                std::to_string(rect.height) + "+" +
                                std::to_string(rect.GetRight() + 1 - width) + "+" +
                                std::to_string(rect.y) + " " + file;
    wxImage image;
    if (std::system(command.c_str()) == 0) image.LoadFile(file, wxBITMAP_TYPE_PNG);
    return image;
}

void Pump(int milliseconds) {
    for (int i = 0; i < milliseconds / 10; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

// Shown to the user, the bar is full after the last file (a bar painted at once by the loop
// used to keep the width it had before the run).
TEST_F(CopyTest, TheProgressBarOnTheScreenIsFullAfterTheLastFile) {
    CopyTrees trees;
    ASSERT_TRUE(Start());
    RunCompare(trees.one.Root(), trees.two.Root());
    Select("a.txt");
    Select("keep.txt");
    TempTree shots;
    wxImage before, after;
    RunDialog([&](CDlgCopy& dialog) {
        dialog.Show();
        Pump(500);
        auto* gauge = dynamic_cast<wxGauge*>(dialog.FindWindow(CDlgCopy::kProgress));
        before = RightEndOnScreen(*gauge, shots.Root() + "/before.png");
        Press(&dialog, CDlgCopy::kCopyButton);
        Pump(500);
        after = RightEndOnScreen(*gauge, shots.Root() + "/after.png");
        dialog.Hide();
    });
    ASSERT_TRUE(before.IsOk() && after.IsOk()) << "no screenshot (ImageMagick's import)";
    ASSERT_EQ(before.GetSize(), after.GetSize());
    const size_t bytes = static_cast<size_t>(before.GetWidth() * before.GetHeight() * 3);
    EXPECT_NE(std::memcmp(before.GetData(), after.GetData(), bytes), 0)
        << "the right end of the bar looks as before the run";
}

}  // namespace
}  // namespace dolvanik::test
