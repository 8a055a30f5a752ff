/*
 * Helpers for window tests: profile-file access built on ConfigHome, a temporary tree that removes
 * itself, and WindowTest, which starts and stops the application in-process. ConfigHome reads
 * $XDG_CONFIG_HOME once, at its first call. SetUp writes that value back and deletes the profile,
 * so each test starts with no profile. Start and StartWith go through the program's own
 * command-line parser. Stop does nothing when no instance is running, so TearDown can call it in
 * every case. Frame, View and Doc reach the window through App and need a running instance.
 */
#include "window_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/dolvanik_doc.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "results/dolvanik_view.h"
#include "ui/command_ids.h"

namespace dolvanik::test {

namespace fs = std::filesystem;

const std::string& ConfigHome() {
    // The lambda runs once per process, so later changes to the variable do not reach this value.
    // An unset variable gives an empty string.
    static const std::string home = [] {
        const char* value = std::getenv("XDG_CONFIG_HOME");
        return std::string(value != nullptr ? value : "");
    }();
    return home;
}

std::string ProfilePath() {
    return ConfigHome() + "/dolvanik.INI";
}

void WriteProfile(const std::string& content) {
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // content is on disk when the call returns.
    std::ofstream(ProfilePath(), std::ios::binary | std::ios::trunc) << content;
}

std::string ReadProfile() {
    // A missing profile reads as an empty string.
    std::ifstream in(ProfilePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TempTree::TempTree() {
    // mkdtemp replaces the X characters in place, which is why it is given the string's writable
    // buffer.
    std::string pattern = (fs::temp_directory_path() / "dolvanik-window-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
}

TempTree::~TempTree() {
    std::error_code ignored;
    // Uses the error_code overload, so the destructor does not throw when removal fails.
    fs::remove_all(root_, ignored);
}

void TempTree::Directory(const std::string& relative) {
    fs::create_directories(fs::path(root_) / relative);
}

void TempTree::File(const std::string& relative, const std::string& content, int64_t mtime) {
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    // Sets both the access and the modification time to `mtime` seconds with zero nanoseconds.
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void WindowTest::SetUp() {
    dialogs.Reset();
    // A test of its own may have pointed $XDG_CONFIG_HOME elsewhere.
    ::setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    std::error_code ignored;
    // Uses the error_code overload, so a profile that does not exist is no error.
    fs::remove(ProfilePath(), ignored);
}

void WindowTest::TearDown() {
    if (running_) Stop();
}

bool WindowTest::Start(const std::string& documentPath) {
    if (documentPath.empty()) return StartWith({});
    // The "--" ends option parsing, so a path that starts with a dash is still taken as the
    // document.
    return StartWith({"--", documentPath});
}

bool WindowTest::StartWith(const std::vector<std::string>& args) {
    const WindowCommandLine line = ParseWindowCommandLine(args);
    // EXPECT rather than ASSERT, so the start is still attempted and the failure is reported
    // alongside it.
    EXPECT_EQ(line.error, "");
    App().SetCommandLine(line);
    // Remembers whether the start succeeded, so TearDown and Stop close only an instance that
    // runs.
    running_ = App().InitInstance();
    return running_;
}

void WindowTest::Stop() {
    if (!running_) return;
    // Close(true) forces the close, so the frame cannot veto it; the idle processing then destroys
    // it before ExitInstance runs.
    Frame().Close(true);
    wxTheApp->ProcessIdle();  // destroys the closed window
    App().ExitInstance();
    running_ = false;
}

CMainFrame& WindowTest::Frame() {
    return *App().MainFrame();
}

CDolvanikView& WindowTest::View() {
    return *Frame().GetActiveView();
}

CDolvanikDoc& WindowTest::Doc() {
    return *dynamic_cast<CDolvanikDoc*>(View().GetDocument());
}

void WindowTest::Command(int wxId) {
    wxCommandEvent event(wxEVT_MENU, wxId);
    // The frame is set as the event's source, as it would be for a real menu click.
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
}

void WindowTest::RunCompare(const std::string& dir1, const std::string& dir2) {
    // Side 1 and side 2 of the directory bar get the two directories before the compare command is
    // sent.
    Frame().directoryBar->AddDirectory(1, wxString::FromUTF8(dir1));
    Frame().directoryBar->AddDirectory(2, wxString::FromUTF8(dir2));
    Command(ids::kCompare);
}

void WindowTest::UpdateUi() {
    Frame().UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

bool WindowTest::MenuEnabled(int wxId) {
    // Enabled states change only in the update-UI handlers, so they run first; otherwise the state
    // read could be stale.
    UpdateUi();
    return Frame().GetMenuBar()->IsEnabled(wxId);
}

bool WindowTest::ToolEnabled(int wxId) {
    UpdateUi();
    return Frame().toolBar->GetToolEnabled(wxId);
}

bool WindowTest::ButtonEnabled(int controlId) {
    UpdateUi();
    return Frame().directoryBar->FindWindow(controlId)->IsEnabled();
}

}  // namespace dolvanik::test
