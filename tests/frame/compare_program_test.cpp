// A double-click (or Enter) on a row: the pair opens in the compare program of the settings, a
// file of one side with the desktop's opener, each started with an argument vector, so that no
// character of a file name reaches a shell.
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dataview.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/dolvanik_doc.h"
#include "frame/main_frame.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "results/dolvanik_view.h"
#include "results/folder_tree_model.h"
#include "ui/command_ids.h"
#include "window_fixture.h"

namespace dolvanik::test {
namespace {

// A name that a command line through a shell would have broken: a blank, a quote and ";".
const std::string kAwkwardName = "it's a; touch pwned \"x\".txt";

class CompareProgramTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        const char* path = std::getenv("PATH");
        keptPath_ = path != nullptr ? path : "";
        // The recorder: writes its arguments, one a line, into "args" beside itself. It stands in
        // for the desktop's opener too.
        for (const char* name : {"recorder", CMainFrame::kDefaultOpener}) {
            const std::string script = bin_.Root() + "/" + name;
            std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << bin_.Root()
                                  << "/args.tmp\"\nmv \"" << bin_.Root() << "/args.tmp\" \""
                                  << bin_.Root() << "/args\"\n";
            ::chmod(script.c_str(), 0755);
        }
        ::setenv("PATH", (bin_.Root() + ":" + keptPath_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", keptPath_.c_str(), 1);
        WindowTest::TearDown();
    }

    // Double-click on the row of `name` as the list reports it.
    void Activate(const std::string& name) {
        CDolvanikView& view = View();
        for (long row = 0; row < view.GetRowCount(); ++row) {
            if (view.CellText(row, 1).utf8_str() == name) {
                wxListCtrl* list = view.GetListCtrl();
                wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
                event.m_itemIndex = row;
                event.SetEventObject(list);
                list->GetEventHandler()->ProcessEvent(event);
                return;
            }
        }
        ADD_FAILURE() << "no row " << name;
    }

    // The arguments the recorder was started with, one a line; empty when it did not run
    // within the time given.
    std::string RecordedArguments(std::chrono::milliseconds wait) {
        const auto end = std::chrono::steady_clock::now() + wait;
        do {
            std::ifstream in(bin_.Root() + "/args");
            if (in) {
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return {};
    }

    TempTree bin_;
    std::string keptPath_;
};

TEST_F(CompareProgramTest, APairOpensWithItsTwoPathsAsArgumentsWhateverTheirCharacters) {
    TempTree one, two;
    one.File(kAwkwardName, "aaa", 1000);
    two.File(kAwkwardName, "bbbb", 2000);
    WriteProfile("[Parameter]\nBeep=0\nVergleichsprogramm=recorder --label \"A B\" %1 %2\n");
    ASSERT_TRUE(Start());
    RunCompare(one.Root(), two.Root());
    dialogs.shown.clear();
    Activate(kAwkwardName);
    EXPECT_EQ(RecordedArguments(std::chrono::seconds(20)), "--label\nA B\n" + one.Root() + "/" +
                                                               kAwkwardName + "\n" + two.Root() +
                                                               "/" + kAwkwardName + "\n");
    EXPECT_TRUE(dialogs.shown.empty());
    // No shell took part: the name's command did not run.
    EXPECT_NE(::access((bin_.Root() + "/pwned").c_str(), F_OK), 0);
    EXPECT_NE(::access("pwned", F_OK), 0);
}

// A program that is found but that the system will not start is named with the system's reason,
// as a missing one is: arguments too long for it, or a file it cannot run.
TEST_F(CompareProgramTest, AProgramTheSystemWillNotStartIsNamedWithTheReason) {
    const std::string notAProgram = bin_.Root() + "/not-a-program";
    std::ofstream(notAProgram) << "\x7f"
                               << "ELF? no\n";
    ::chmod(notAProgram.c_str(), 0755);
    const struct {
        const char* what;
        std::string setting;
        std::string program;
        int code;
    } cases[] = {
        {"arguments too long", "recorder " + std::string(140000, 'x') + " %1 %2",
         bin_.Root() + "/recorder", E2BIG},
        {"not a program", "not-a-program %1 %2", notAProgram, ENOEXEC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree one, two;
        one.File("pair.txt", "aaa", 1000);
        two.File("pair.txt", "bbbb", 2000);
        WriteProfile("[Parameter]\nBeep=0\nVergleichsprogramm=" + c.setting + "\n");
        ASSERT_TRUE(Start());
        RunCompare(one.Root(), two.Root());
        dialogs.shown.clear();
        Activate("pair.txt");
        std::vector<std::string> messages;
        for (const auto& shown : dialogs.shown) messages.push_back(shown.message);
        EXPECT_EQ(messages,
                  std::vector<std::string>{res::Format<res::IDS_COMPARE_PROGRAM_START_FAILED>(
                      c.program, std::strerror(c.code), c.setting)});
        Stop();
    }
    EXPECT_EQ(RecordedArguments(std::chrono::milliseconds(300)), "");
}

struct ActivateCase {
    const char* what;
    std::string setting;
    std::string row;
    std::string message;  // the message box's text; empty = none
    int openedFrom = 0;   // the directory whose file the opener got; 0 = nothing started
};

void PrintTo(const ActivateCase& c, std::ostream* out) {
    *out << c.what;
}

class CompareProgramCaseTest : public CompareProgramTest,
                               public ::testing::WithParamInterface<ActivateCase> {};

TEST_P(CompareProgramCaseTest, OnlyAPairStartsAndAMissingProgramIsNamed) {
    const ActivateCase& c = GetParam();
    TempTree one, two;
    one.File("pair.txt", "aaa", 1000);
    two.File("pair.txt", "bbbb", 2000);
    one.File("only1.txt", "x", 1000);
    two.File("only2.txt", "y", 1000);
    WriteProfile("[Parameter]\nBeep=0\nVergleichsprogramm=" + c.setting + "\n");
    ASSERT_TRUE(Start());
    RunCompare(one.Root(), two.Root());
    dialogs.shown.clear();
    Activate(c.row);
    std::vector<std::string> messages;
    for (const auto& shown : dialogs.shown) messages.push_back(shown.message);
    EXPECT_EQ(messages,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    // A row of one side opens its file with the desktop's opener; a missing compare program
    // starts nothing.
    const std::string opened = c.openedFrom == 0   ? std::string()
                               : c.openedFrom == 1 ? one.Root() + "/" + c.row + "\n"
                                                   : two.Root() + "/" + c.row + "\n";
    EXPECT_EQ(RecordedArguments(std::chrono::milliseconds(opened.empty() ? 300 : 20000)), opened);
}

TEST_F(CompareProgramTest, AFileOfOneSideOpensWithoutAShellAndAMissingOpenerIsNamed) {
    TempTree one, two;
    one.File(kAwkwardName, "aaa", 1000);
    WriteProfile("[Parameter]\nBeep=0\n");
    ASSERT_TRUE(Start());
    RunCompare(one.Root(), two.Root());
    dialogs.shown.clear();
    Activate(kAwkwardName);
    EXPECT_EQ(RecordedArguments(std::chrono::seconds(20)), one.Root() + "/" + kAwkwardName + "\n");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_NE(::access((bin_.Root() + "/pwned").c_str(), F_OK), 0);
    // Without an opener on the PATH the message names it and the file.
    ::unlink((bin_.Root() + "/" + CMainFrame::kDefaultOpener).c_str());
    ::setenv("PATH", bin_.Root().c_str(), 1);
    Activate(kAwkwardName);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message,
              "Die Datei kann nicht mit dem Standardprogramm geöffnet werden: xdg-open wurde "
              "nicht gefunden.\n" +
                  one.Root() + "/" + kAwkwardName);
}

// A file on another machine is fetched before it opens: the compare program gets the local file
// and a read-only copy of the far one under its own name; a far file that has gone is told, and
// nothing starts. The folder of a far file is not offered.
TEST_F(CompareProgramTest, AFarFileOpensAsAFetchedCopy) {
    TempTree one, two;
    one.File(kAwkwardName, "aaa", 1000);
    two.File(kAwkwardName, "bbbb", 2000);
    const std::string farEnd = bin_.Root() + "/far-end";
    std::ofstream(farEnd) << "#!/bin/sh\nexec '" << DOLVANIK_CLI_PATH << "' --serve\n";
    ::chmod(farEnd.c_str(), 0755);
    WriteProfile("[Parameter]\nBeep=0\nVergleichsprogramm=recorder %1 %2\nSshProgramm=" + farEnd +
                 "\n");
    ASSERT_TRUE(Start());
    RunCompare(one.Root(), "testhost:" + two.Root());
    dialogs.shown.clear();
    Activate(kAwkwardName);
    const std::string arguments = RecordedArguments(std::chrono::seconds(20));
    const std::string first = one.Root() + "/" + kAwkwardName + "\n";
    ASSERT_EQ(arguments.substr(0, first.size()), first);
    const std::string fetched = arguments.substr(first.size(), arguments.size() - first.size() - 1);
    EXPECT_EQ(fetched.substr(fetched.rfind('/') + 1), kAwkwardName);
    std::stringstream content;
    content << std::ifstream(fetched).rdbuf();
    EXPECT_EQ(content.str(), "bbbb");
    struct stat st {};
    EXPECT_EQ(::stat(fetched.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_TRUE(dialogs.shown.empty());

    ::unlink((bin_.Root() + "/args").c_str());
    ::unlink((two.Root() + "/" + kAwkwardName).c_str());
    Activate(kAwkwardName);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].message.find("kann nicht auf diesen Rechner geholt werden"),
              std::string::npos)
        << dialogs.shown[0].message;
    EXPECT_EQ(RecordedArguments(std::chrono::milliseconds(300)), "");

    std::unique_ptr<wxMenu> menu = View().MakeRowMenu(View().RowEntry(0));
    EXPECT_TRUE(menu->IsEnabled(ids::kRowFolder1));
    EXPECT_FALSE(menu->IsEnabled(ids::kRowFolder2));
    EXPECT_TRUE(menu->IsEnabled(ids::kRowOpen2));
}

// In the tree of folders a file's row opens as the list's row does; a folder's row opens or
// closes the folder and starts nothing.
TEST_F(CompareProgramTest, ARowOfTheTreeOfFoldersOpensItsFileOrFolder) {
    TempTree one, two;
    one.File("sub/only1.txt", "aaa", 1000);
    WriteProfile("[Parameter]\nBeep=0\nOrdnerbaum=1\n");
    ASSERT_TRUE(Start());
    RunCompare(one.Root(), two.Root());
    dialogs.shown.clear();
    wxDataViewCtrl* tree = View().GetTreeCtrl();
    ASSERT_NE(tree, nullptr);
    const auto activate = [&](const wxDataViewItem& item) {
        wxDataViewEvent event(wxEVT_DATAVIEW_ITEM_ACTIVATED, tree, item);
        event.SetEventObject(tree);
        tree->ProcessWindowEvent(event);
    };
    const wxDataViewItem folder = FolderTreeModel::FolderItem(1);
    activate(folder);
    EXPECT_TRUE(tree->IsExpanded(folder));
    activate(folder);
    EXPECT_FALSE(tree->IsExpanded(folder));
    EXPECT_EQ(RecordedArguments(std::chrono::milliseconds(300)), "");
    activate(FolderTreeModel::FileItem(0));
    EXPECT_EQ(RecordedArguments(std::chrono::seconds(20)), one.Root() + "/sub/only1.txt\n");
    EXPECT_TRUE(dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CompareProgramCaseTest,
    ::testing::Values(ActivateCase{"OnlyInDir1", "recorder %1 %2", "only1.txt", "", 1},
                      ActivateCase{"OnlyInDir2", "recorder %1 %2", "only2.txt", "", 2},
                      ActivateCase{"MissingProgram", "nicht-da %1 %2", "pair.txt",
                                   res::Format<res::IDS_COMPARE_PROGRAM_MISSING>("nicht-da",
                                                                                 "nicht-da %1 %2")},
                      ActivateCase{"OpenQuote", "recorder \"%1 %2", "pair.txt",
                                   res::Format<res::IDS_COMPARE_PROGRAM_INVALID>(
                                       res::LoadString(res::IDS_COMPARE_PROGRAM_OPEN_QUOTE),
                                       "recorder \"%1 %2")}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace dolvanik::test
