// The window program's command line: two directories for the bar, --compare, and the answers
// that the program gives as a process, without a window.
#include <gtest/gtest.h>
#include <wx/combobox.h>

#include <filesystem>

#include "app/dolvanik_doc.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "results/dolvanik_view.h"
#include "tests/support/subprocess.h"
#include "window_fixture.h"

namespace dolvanik::test {
namespace {

// The time given to every file these tests make, so that files with equal contents in the two
// trees also agree in time.
constexpr int64_t kTime = 1236261422;

class CommandLineTest : public WindowTest {};

TEST_F(CommandLineTest, TwoDirectoriesStandInTheBarAndItsHistoriesAsIfTyped) {
    TempTree tree;
    tree.Directory("eins");
    tree.File("zwei/only2.txt", "x", kTime);
    // The first one relative to the current directory, the second with a trailing separator.
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory is changed only around the start, so that "eins" is taken relative to
    // the tree root; it is restored before the assertion, so a failed start does not leave later
    // tests inside the temporary tree.
    std::filesystem::current_path(tree.Root());
    const bool started = StartWith({"eins", tree.Root() + "/zwei/"});
    std::filesystem::current_path(before);
    ASSERT_TRUE(started);
    // canonical resolves any symbolic links in the root; the expected names must match the
    // resolved form the program keeps.
    const std::string root = std::filesystem::canonical(tree.Root()).string();
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const std::string name = root + (n == 1 ? "/eins" : "/zwei");
        // The bar's directory keeps a trailing separator, while the combo box text and the history
        // drop it: "zwei/" given with a separator shows as ".../zwei".
        EXPECT_EQ(Frame().dialogBar->GetDirectory(n), name + "/");
        EXPECT_EQ(Frame().dialogBar->GetComboBox(n)->GetValue().utf8_str(), name);
        wxArrayString list;
        // The history call is expected to return 0 and to hold exactly one entry, the directory
        // just given.
        EXPECT_EQ(Frame().dialogBar->GetDirectoryList(n, list), 0);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].utf8_str(), name);
    }
    // Nothing is compared yet.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(View().GetRowCount(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
    // The histories keep them for the next start.
    Stop();
    const std::string profile = ReadProfile();
    EXPECT_NE(profile.find("Verz0=" + root + "/eins\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("Verz0=" + root + "/zwei\n"), std::string::npos) << profile;
}

TEST_F(CommandLineTest, CompareRunsAtOnceWhenTheLoopStarts) {
    TempTree one, two;
    one.File("same.txt", "hello", kTime);
    two.File("same.txt", "hello", kTime);
    one.File("only1.txt", "x", kTime);
    two.File("only2.txt", "yy", kTime);
    // Written before the start, so the program reads Beep=0 as it starts.
    WriteProfile("[Parameter]\nBeep=0\n");
    ASSERT_TRUE(StartWith({"--compare", one.Root(), two.Root()}));
    // Right after the start the compare has only been queued; processing events runs it, giving 3
    // rows: same.txt, only1.txt and only2.txt.
    EXPECT_EQ(View().GetRowCount(), 0);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(View().GetRowCount(), 3);
    // The run directories gain a trailing separator even though the roots were given without one.
    EXPECT_EQ(Doc().result.runDir1, one.Root() + "/");
    EXPECT_EQ(Doc().result.runDir2, two.Root() + "/");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "summary");
}

// Runs the window program without a display.
ProcessResult RunWithoutDisplay(const std::vector<std::string>& args) {
    // The first argument is the built window program, followed by the given arguments unchanged.
    std::vector<std::string> argv = {DOLVANIK_WINDOW_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // The empty DISPLAY and WAYLAND_DISPLAY leave no display to open, and XDG_CONFIG_HOME points
    // the program at the test's configuration home.
    return RunProcess(argv, {"XDG_CONFIG_HOME=" + ConfigHome(), "DISPLAY=", "WAYLAND_DISPLAY="});
}

// The program as a process: --help, --version and usage errors are answered without a display
// and start no window.
TEST(WindowProcessTest, AnswersWithoutADisplay) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outStart, err;
    };
    // Each case lists the arguments, the exit status, the expected start of standard output (empty
    // means it must be empty) and the exact standard error: -h after names still prints the help,
    // --class before --version is accepted, and usage errors end with status 2.
    const std::vector<Case> cases = {
        {{"--help"}, 0, "Aufruf: dolvanik [--compare] [--] [VERZEICHNIS1 VERZEICHNIS2]\n", ""},
        {{"a", "b", "-h"}, 0, "Aufruf: dolvanik", ""},
        {{"--version"}, 0, "dolvanik " DOLVANIK_VERSION "\n", ""},
        {{"--class", "Probe", "--version"}, 0, "dolvanik " DOLVANIK_VERSION "\n", ""},
        {{"a", "b", "c"},
         2,
         "",
         "dolvanik: zu viele Namen: zwei Verzeichnisse oder eine Datei\n"
         "Mehr dazu: dolvanik --help\n"},
        {{"--bogus", "a", "b"},
         2,
         "",
         "dolvanik: unbekannte Option '--bogus'\nMehr dazu: dolvanik --help\n"},
    };
    for (const Case& c : cases) {
        // The first argument labels the case in failure output.
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> argv = {DOLVANIK_WINDOW_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult result =
            RunProcess(argv, {"XDG_CONFIG_HOME=" + ConfigHome(), "DISPLAY=", "WAYLAND_DISPLAY="});
        EXPECT_EQ(result.exitCode, c.status);
        if (c.outStart.empty()) {
            EXPECT_EQ(result.out, "");
        } else {
            EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
        }
        EXPECT_EQ(result.err, c.err);
    }
}

TEST(WindowProcessTest, WindowWithoutADisplayIsToldAndEnds) {
    const ProcessResult result = RunWithoutDisplay({"a", "b"});
    // Signal 0 means the program exited on its own; exit code 1 and the toolkit's DISPLAY message
    // show that it gave up opening a window.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("is DISPLAY set properly?"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace dolvanik::test
