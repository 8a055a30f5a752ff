// The application object: starts the window with its one document, holds the settings of
// section "Parameter" and the log file for the life of the process, and ends the program.
#pragma once

#include <wx/app.h>

#include <memory>
#include <string>

#include "engine/app_settings.h"
#include "frame/dlg_parameter.h"
#include "settings/log_file.h"
#include "settings/window_command_line.h"

class wxDocManager;

namespace dolvanik {
namespace platform {
class ProfileFile;
}
class CMainFrame;

class CDolvanikApp : public wxApp, public ParameterHost {
  public:
    CDolvanikApp();
    ~CDolvanikApp() override;

    // The nine settings, read once after the window is shown.
    AppSettings settings;
    LogFile logFile;

    // The program: the command line, then the window. What needs no window (the usage text,
    // the version, a usage error) is answered before GTK starts, so it needs no display.
    static int Main(int argc, char** argv);

    // Start-up with the command line that Main took.
    bool OnInit() override;
    int OnExit() override;

    // Start-up with the command line already taken: the document template, the window with
    // its empty document, the settings and the log. False ends the program (a file named on
    // the command line that cannot be opened).
    bool InitInstance();
    // Closes the log and lets go of the document manager.
    int ExitInstance();

    // What a good command line names: one file, or the two directories of the bar and whether
    // the comparison runs at once.
    void SetCommandLine(const WindowCommandLine& line);

    // The log named by `Logdatei`: started empty, or continued when `append` is set. A log
    // that cannot be opened is not reported; the program then runs without one.
    void OpenLog(bool append) override;
    void CloseLog() override;
    void WriteLog(const std::string& text);
    // The message that a write into the log failed since the last call, or the empty text: a
    // run or a transfer shows it once at its end.
    std::string TakeLogFailure();

    platform::ProfileFile& Profile() override;
    AppSettings& Settings() override { return settings; }
    // Command "Inf&o über Dolvanik...": the About box.
    void OnAppAbout();
    CMainFrame* MainFrame() const;
    wxDocManager* DocManager() const { return docManager_; }

  private:
    bool DocumentPathOpens() const;

    std::unique_ptr<platform::ProfileFile> profile_;
    wxDocManager* docManager_ = nullptr;
    wxString documentPath_;
    // The directories named on the command line, empty for none.
    std::string startDir1_;
    std::string startDir2_;
    bool compareAtStart_ = false;
};

}  // namespace dolvanik

wxDECLARE_APP(dolvanik::CDolvanikApp);
