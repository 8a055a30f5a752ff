// What every window test needs: the application started in-process against a profile in a
// temporary $XDG_CONFIG_HOME, modal dialogs answered without showing them, fixture trees.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dolvanik_app.h"
#include "tests/support/dialog_hook.h"

namespace dolvanik {
class CMainFrame;
class CDolvanikView;
class CDolvanikDoc;
}  // namespace dolvanik

namespace dolvanik::test {

// The directory the test's profile lives in: $XDG_CONFIG_HOME as the test process started,
// set again for each test.
const std::string& ConfigHome();
std::string ProfilePath();
void WriteProfile(const std::string& content);
std::string ReadProfile();

// A fresh temporary directory, removed with everything in it when the test ends.
class TempTree {
  public:
    TempTree();
    ~TempTree();
    const std::string& Root() const { return root_; }
    // Writes `content` to `relative` (directories created) with last-write time `mtime`.
    void File(const std::string& relative, const std::string& content, int64_t mtime);
    void Directory(const std::string& relative);

  private:
    std::string root_;
};

class WindowTest : public ::testing::Test {
  public:
    // The process's dialog hook, reset for each test.
    DialogHook& dialogs = DialogHook::Get();

  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program as from the command line; false when it refused to start.
    bool Start(const std::string& documentPath = std::string());
    // Starts the program with these arguments after the program name (a good command line).
    bool StartWith(const std::vector<std::string>& args);
    // Closes the main window as the user does, and ends the instance.
    void Stop();
    void Restart() {
        Stop();
        ASSERT_TRUE(Start());
    }

    CDolvanikApp& App() { return wxGetApp(); }
    CMainFrame& Frame();
    CDolvanikView& View();
    CDolvanikDoc& Doc();

    // Sends a menu command (wx id) to the main window, as a click would.
    void Command(int wxId);
    // Runs "Dateien einlesen und vergleichen" on the two directories.
    void RunCompare(const std::string& dir1, const std::string& dir2);
    // The enabled state of a command after the idle-time update.
    bool MenuEnabled(int wxId);
    bool ToolEnabled(int wxId);
    bool ButtonEnabled(int controlId);
    void UpdateUi();

  private:
    bool running_ = false;
};

}  // namespace dolvanik::test
