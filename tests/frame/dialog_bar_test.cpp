// The directory bar: adding and choosing entries, the directory text, removal with its
// question, the folder dialog, the options' dependency and the tool tips.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/tooltip.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/dolvanik_doc.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "ui/command_ids.h"
#include "window_fixture.h"

namespace dolvanik::test {
namespace {

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DirectoryBarTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(Start());
    }
    CMyDialogBar& Bar() { return *Frame().directoryBar; }
    std::string Entries(int nDir) {
        wxArrayString list;
        Bar().GetDirectoryList(nDir, list);
        return std::string(wxJoin(list, '|').utf8_str());
    }
};

TEST_F(DirectoryBarTest, AddDirectoryKeepsOneSortedEntryPerNameWithoutRegardToCase) {
    struct Step {
        const char* text;
        int index;            // what AddDirectory returns
        const char* entries;  // the list afterwards
    };
    const Step steps[] = {
        {"/Daten", 0, "/Daten"},
        {"/daten", 0, "/Daten"},                   // found, not added
        {"/Daten/", 1, "/Daten|/Daten/"},          // a trailing separator counts
        {" /Daten", 0, " /Daten|/Daten|/Daten/"},  // a leading blank counts
        {"/alpha", 1, " /Daten|/alpha|/Daten|/Daten/"},
        {"/Zeta", 4, " /Daten|/alpha|/Daten|/Daten/|/Zeta"},
        {"/DATEN", 2, " /Daten|/alpha|/Daten|/Daten/|/Zeta"},
        {"", -1, " /Daten|/alpha|/Daten|/Daten/|/Zeta"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        EXPECT_EQ(Bar().AddDirectory(1, wxString::FromUTF8(step.text)), step.index);
        EXPECT_EQ(Entries(1), step.entries);
        if (step.index >= 0) {
            EXPECT_EQ(Bar().GetComboBox(1)->GetSelection(), step.index);
        }
    }
    EXPECT_EQ(Bar().AddDirectory(3, "/x"), -1);
    EXPECT_EQ(Bar().GetEntryCount(3), 0);
    EXPECT_EQ(Bar().GetDirectory(3), "");
    EXPECT_EQ(Bar().GetComboBox(0), nullptr);
}

TEST_F(DirectoryBarTest, GetDirectoryEndsInTheSeparator) {
    struct Case {
        const char* editText;
        const char* directory;
    };
    const Case cases[] = {
        {"", "/"},
        {"D:", "D:/"},
        {"/", "/"},
        {"/home/x", "/home/x/"},
        {"/home/x/", "/home/x/"},
        // A directory on another machine keeps its form; "nas:" is the home directory there.
        {"nas:/srv", "nas:/srv/"},
        {"nas:", "nas:./"},
        {"ssh://u@nas:2222/srv", "ssh://u@nas:2222/srv/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editText);
        Bar().GetComboBox(2)->SetSelection(wxNOT_FOUND);
        Bar().GetComboBox(2)->ChangeValue(c.editText);
        EXPECT_EQ(Bar().GetDirectory(2), c.directory);
    }
}

TEST_F(DirectoryBarTest, LosingTheFocusAddsTheTypedDirectory) {
    Bar().AddDirectory(1, "/Daten");
    wxComboBox* combo = Bar().GetComboBox(1);
    combo->SetSelection(wxNOT_FOUND);
    combo->ChangeValue("/daten");
    Bar().OnKillFocusDir(1);
    EXPECT_EQ(Entries(1), "/Daten");
    EXPECT_EQ(combo->GetValue(), "/Daten");  // the entry's own spelling replaces the typed one

    combo->SetSelection(wxNOT_FOUND);
    combo->ChangeValue("/neu");
    wxFocusEvent lost(wxEVT_KILL_FOCUS, combo->GetId());
    lost.SetEventObject(combo);
    combo->ProcessWindowEvent(lost);
    EXPECT_EQ(Entries(1), "/Daten|/neu");

    combo->SetSelection(wxNOT_FOUND);
    combo->ChangeValue("");
    Bar().OnKillFocusDir(1);
    EXPECT_EQ(Entries(1), "/Daten|/neu");
}

// Tool bar buttons and menus take no focus, so the loss of focus never comes when a run is
// started with them right after typing, nor when the window is closed.
TEST_F(DirectoryBarTest, TypedDirectoriesEnterTheHistoryWhenARunStartsAndWhenTheWindowCloses) {
    TempTree one, two, three;
    auto type = [&](int nDir, const std::string& text) {
        Bar().GetComboBox(nDir)->SetSelection(wxNOT_FOUND);
        Bar().GetComboBox(nDir)->ChangeValue(wxString::FromUTF8(text));
    };
    type(1, one.Root());
    type(2, two.Root());
    Command(ids::kCompare);
    ASSERT_EQ(dialogs.shown.size(), 1u);  // the run's summary
    EXPECT_EQ(Entries(1), one.Root());
    EXPECT_EQ(Entries(2), two.Root());

    type(2, three.Root());  // typed, and the window closed at once
    Restart();
    EXPECT_EQ(Bar().GetDirectory(1), one.Root() + "/");
    EXPECT_EQ(Bar().GetDirectory(2), three.Root() + "/");
    EXPECT_EQ(Bar().GetEntryCount(2), 2);
}

// The fields' texts change places through the histories; a typed text enters its own history
// first, and an empty field empties the other one.
TEST_F(DirectoryBarTest, SwappingExchangesTheDirectoriesThroughTheHistories) {
    struct Case {
        const char* what;
        const char* field1;  // chosen from the history when it starts with "=", else typed
        const char* field2;
        const char* entries1;  // the histories and the fields' texts afterwards
        const char* entries2;
        const char* after1;
        const char* after2;
    };
    const Case cases[] = {
        {"TypedAndEmpty", "/typed", "", "/a|/c|/typed", "/b|/c|/typed", "", "/typed"},
        {"SameNameOtherCase", "=/c", "/C", "/a|/c", "/b|/c", "/c", "/c"},
        {"BothChosen", "=/a", "=/b", "/a|/b|/c", "/a|/b|/c", "/b", "/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();
        WriteProfile("");
        ASSERT_TRUE(Start());
        for (int nDir : {1, 2}) {
            for (const char* entry : {nDir == 1 ? "/a" : "/b", "/c"})
                Bar().AddDirectory(nDir, entry);
            const std::string field = nDir == 1 ? c.field1 : c.field2;
            wxComboBox* combo = Bar().GetComboBox(nDir);
            if (!field.empty() && field[0] == '=') {
                Bar().AddDirectory(nDir, wxString::FromUTF8(field.substr(1)));
            } else {
                combo->SetSelection(wxNOT_FOUND);
                combo->ChangeValue(wxString::FromUTF8(field));
            }
        }
        Command(ids::kSwapDirectories);
        EXPECT_EQ(Entries(1), c.entries1);
        EXPECT_EQ(Entries(2), c.entries2);
        EXPECT_EQ(Bar().GetComboBox(1)->GetValue().utf8_string(), c.after1);
        EXPECT_EQ(Bar().GetComboBox(2)->GetValue().utf8_string(), c.after2);
    }
    // Twice is where it started.
    Command(ids::kSwapDirectories);
    EXPECT_EQ(Bar().GetComboBox(1)->GetValue(), "/a");
    EXPECT_EQ(Bar().GetComboBox(2)->GetValue(), "/b");
    EXPECT_EQ(Frame().GetMenuBar()->GetLabel(ids::kSwapDirectories), "&Verzeichnisse tauschen");
}

TEST_F(DirectoryBarTest, RemoveEntryAsksFirst) {
    Bar().AddDirectory(2, "/b");
    Bar().AddDirectory(2, "/a");
    Bar().AddDirectory(2, "/c");

    dialogs.messageAnswer = wxID_NO;
    Bar().RemoveEntry(2);
    EXPECT_EQ(Entries(2), "/a|/b|/c");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message,
              "Soll das Verzeichnis:\n/c/\naus der ComboBox gelöscht werden ?");

    dialogs.messageAnswer = wxID_YES;
    Bar().RemoveEntry(2);
    EXPECT_EQ(Entries(2), "/a|/b");
    EXPECT_EQ(Bar().GetComboBox(2)->GetSelection(), 0);

    // Text typed by hand is not in the list: nothing is removed.
    Bar().GetComboBox(2)->SetSelection(wxNOT_FOUND);
    Bar().GetComboBox(2)->ChangeValue("/typed");
    Bar().RemoveEntry(2);
    EXPECT_EQ(Entries(2), "/a|/b");

    Bar().SelectEntry(2, 0);
    Bar().RemoveEntry(2);
    Bar().RemoveEntry(2);
    EXPECT_EQ(Bar().GetEntryCount(2), 0);
    EXPECT_EQ(Bar().GetComboBox(2)->GetValue(), "");
}

TEST_F(DirectoryBarTest, BrowseAddsThePickedFolder) {
    TempTree tree;
    tree.Directory("picked");
    Bar().AddDirectory(1, wxString::FromUTF8(tree.Root() + "/"));

    dialogs.dirAnswer.clear();  // cancelled
    Command(ids::kBrowseDir1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "dir");
    EXPECT_EQ(dialogs.shown[0].message,
              wxString::FromUTF8("Wähle Verzeichnis 1 (Quelleverzeichnis) aus").utf8_str());
    EXPECT_EQ(Bar().GetEntryCount(1), 1);

    dialogs.dirAnswer = tree.Root() + "/picked";
    Command(ids::kBrowseDir1);
    EXPECT_EQ(Bar().GetEntryCount(1), 2);
    EXPECT_EQ(Bar().GetDirectory(1), tree.Root() + "/picked/");
}

TEST_F(DirectoryBarTest, OptionsKeepTheirDependency) {
    wxCheckBox* with = dynamic_cast<wxCheckBox*>(Bar().FindWindow(ids::kWithSubdirectories));
    wxCheckBox* only = dynamic_cast<wxCheckBox*>(Bar().FindWindow(ids::kOnlyDir1Subdirectories));
    struct Click {
        int control;
        bool withAfter, onlyAfter;
    };
    // Start: with checked, only unchecked.
    const Click clicks[] = {
        {ids::kOnlyDir1Subdirectories, true, true},   // checking only
        {ids::kWithSubdirectories, false, false},     // unchecking with unchecks only
        {ids::kOnlyDir1Subdirectories, true, true},   // checking only checks with
        {ids::kOnlyDir1Subdirectories, true, false},  // unchecking only touches nothing else
        {ids::kWithSubdirectories, false, false},
        {ids::kWithSubdirectories, true, false},  // checking with touches nothing else
    };
    for (const Click& click : clicks) {
        wxCheckBox* box = click.control == ids::kWithSubdirectories ? with : only;
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, click.control);
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
        EXPECT_EQ(Bar().IsWithSubdirectories(), click.withAfter ? 1 : 0);
        EXPECT_EQ(Bar().IsOnlyDir1Subdirectories(), click.onlyAfter ? 1 : 0);
    }
}

TEST_F(DirectoryBarTest, ToolTipsAreTheSecondPartOfTheControlsString) {
    EXPECT_EQ(Bar().ToolTipText(ids::kRemoveDir2), wxString::FromUTF8("Lösche Verzeichnis 2"));
    EXPECT_EQ(Bar().ToolTipText(ids::kBrowseDir1), "Suche Verzeichnis 1");
    EXPECT_EQ(Bar().ToolTipText(ids::kComboDir1), "");
    EXPECT_EQ(Bar().ToolTipText(-1), "");
    const wxString two = Bar().ToolTipText(ids::kOnlyDir1Subdirectories);
    // The carriage return starts a new line, and long lines wrap at 256 pixels.
    EXPECT_TRUE(two.Contains("stehen.\nEs ist"));
    EXPECT_GE(two.Freq('\n'), 3);
    for (const wxString& line : wxSplit(two, '\n')) EXPECT_LE(Bar().GetTextExtent(line).x, 256);
    wxString joined = two;
    joined.Replace("\n", " ");
    EXPECT_EQ(joined, wxString::FromUTF8(
                          "Wenn angekreuzt, so werden nur die Unterverzeichnisse berücksichtigt, "
                          "die in Verzeichnis 1 (Quelle) stehen. Es ist auch notwendig, dass Mit "
                          "Unterverzeichnissen angekreuzt ist."));
    ASSERT_NE(Bar().FindWindow(ids::kRemoveDir2)->GetToolTip(), nullptr);
    EXPECT_EQ(Bar().FindWindow(ids::kComboDir1)->GetToolTip(), nullptr);
}

TEST_F(DirectoryBarTest, AFieldThatNamesNoDirectorySaysWhy) {
    TempTree tree;
    tree.File("file.txt", "x", 0);
    wxComboBox* combo = Bar().GetComboBox(2);
    Bar().AddDirectory(1, wxString::FromUTF8(tree.Root()));
    const wxColour normal = combo->GetBackgroundColour();
    const struct {
        std::string text;
        const char* problem;  // nullptr: none
    } cases[] = {
        {tree.Root() + "/nicht-da", "Das Verzeichnis existiert nicht"},
        // A file is a manifest, read when the run starts.
        {tree.Root() + "/file.txt", nullptr},
        {tree.Root() + "/file.txt/", nullptr},
        {"/dev/null", "Das ist kein Verzeichnis"},
        {tree.Root() + "/file.txt/x", "Das Verzeichnis existiert nicht"},
        {tree.Root(), nullptr},
        {"", nullptr},  // the root
        // Looked at on the other machine when a run connects; a text that cannot be one says
        // why.
        {"nas:/srv", nullptr},
        {"ssh://nas:99999/srv",
         "In 'ssh://nas:99999/srv/' ist die Portnummer ungültig (erlaubt sind 1 bis 65535)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        combo->SetSelection(wxNOT_FOUND);
        combo->ChangeValue(wxString::FromUTF8(c.text));
        UpdateUi();
        EXPECT_EQ(MenuEnabled(ids::kCompare), c.problem == nullptr);
        if (c.problem != nullptr) {
            EXPECT_EQ(Bar().DirectoryProblem(2), wxString::FromUTF8(c.problem));
            EXPECT_NE(combo->GetBackgroundColour(), normal);
            ASSERT_NE(combo->GetToolTip(), nullptr);
            EXPECT_EQ(combo->GetToolTip()->GetTip(), wxString::FromUTF8(c.problem));
        } else {
            EXPECT_EQ(Bar().DirectoryProblem(2), "");
            EXPECT_EQ(combo->GetBackgroundColour(), normal);
            EXPECT_EQ(combo->GetToolTip(), nullptr);
        }
    }
    // A directory that goes away is shown at the next check.
    Bar().AddDirectory(2, wxString::FromUTF8(tree.Root() + "/later"));
    UpdateUi();
    EXPECT_EQ(Bar().DirectoryProblem(2), "Das Verzeichnis existiert nicht");
    tree.Directory("later");
    UpdateUi();
    EXPECT_EQ(combo->GetBackgroundColour(), normal);
    EXPECT_EQ(Bar().DirectoryProblem(1), "");
}

// A directory on another machine in the bar: reached through the ssh command of the setting
// SshProgramm (here a stand-in that runs the far end on this machine), kept in the history, and a
// connection that fails told with ssh's own words.
TEST_F(DirectoryBarTest, ADirectoryOnAnotherMachineIsComparedThroughTheSshSetting) {
    TempTree one, two, tools;
    one.File("a.txt", "same", 1500000000);
    two.File("a.txt", "same", 1500000000);
    two.File("b.txt", "only here", 1500000000);
    const std::string rsh = tools.Root() + "/rsh";
    const std::string arguments = tools.Root() + "/arguments";
    tools.File("rsh",
               "#!/bin/sh\n"
               "echo \"$@\" > '" +
                   arguments +
                   "'\n"
                   "while [ $# -gt 0 ] && [ \"$1\" != \"--\" ]; do shift; done\n"
                   "shift 2\n"
                   "eval \"exec $*\"\n",
               0);
    tools.File(
        "refused",
        "#!/bin/sh\necho 'ssh: connect to host nas port 22: Connection refused' >&2\nexit 255\n",
        0);
    ASSERT_EQ(::chmod(rsh.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((tools.Root() + "/refused").c_str(), 0755), 0);
    ::unsetenv("SSH_ASKPASS");
    App().settings.SshProgramm = rsh;
    App().settings.EntferntesProgramm = DOLVANIK_CLI_PATH;

    const std::string there = "testhost:" + two.Root();
    RunCompare(one.Root(), there);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "summary");
    EXPECT_EQ(dialogs.shown[0].message, "1,0,0,0,0,1");
    EXPECT_EQ(Doc().result.runDir2, there + "/");
    EXPECT_EQ(Entries(2), there);
    // The window cannot answer a prompt: ssh may not ask.
    EXPECT_NE(ReadTextFile(arguments).find("-o BatchMode=yes"), std::string::npos);

    dialogs.shown.clear();
    App().settings.SshProgramm = tools.Root() + "/refused";
    RunCompare(one.Root(), "nas:/srv");
    ASSERT_GE(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "message");
    EXPECT_EQ(dialogs.shown[0].message,
              "Verbindung zu nas fehlgeschlagen: ssh: connect to host nas port 22: Connection "
              "refused");
    EXPECT_TRUE(Doc().result.entries.empty());
}

TEST_F(DirectoryBarTest, DroppedFoldersAndFilesSetTheField) {
    TempTree tree;
    tree.File("sub/file.txt", "x", 0);
    const struct {
        std::vector<std::string> names;
        bool taken;
        std::string field;
    } cases[] = {
        {{tree.Root() + "/sub"}, true, tree.Root() + "/sub/"},
        {{tree.Root() + "/sub/file.txt", tree.Root()}, true, tree.Root() + "/sub/"},
        {{tree.Root()}, true, tree.Root() + "/"},
        {{}, false, tree.Root() + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.empty() ? std::string("nothing") : c.names[0]);
        wxArrayString names;
        for (const std::string& name : c.names) names.Add(wxString::FromUTF8(name));
        EXPECT_EQ(Bar().GetComboBox(2)->GetDropTarget() != nullptr, true);
        EXPECT_EQ(Bar().TakeDropped(2, names), c.taken);
        EXPECT_EQ(Bar().GetDirectory(2), c.field);
    }
    EXPECT_EQ(Entries(2), tree.Root() + "|" + tree.Root() + "/sub");
}

}  // namespace
}  // namespace dolvanik::test
