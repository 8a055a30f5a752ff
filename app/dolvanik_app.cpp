#include "app/dolvanik_app.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/docview.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include <clocale>
#include <cstring>

#include "app/about_dlg.h"
#include "app/dolvanik_doc.h"
#include "app/preview_frame.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "platform/profile_file.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "results/dlg_copy.h"
#include "results/dolvanik_view.h"
#include "settings/settings_store.h"
#include "ui/command_ids.h"

namespace dolvanik {

CDolvanikApp::CDolvanikApp() {
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAppAbout(); }, wxID_ABOUT);
}
CDolvanikApp::~CDolvanikApp() = default;

int CDolvanikApp::Main(int argc, char** argv) {
    // The command line is read here, as the bytes given: the toolkit's parser would take the
    // names through the locale's conversion, which loses what is not ASCII in the C locale.
    const WindowCommandLine line =
        ParseWindowCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto status = AnswerWithoutWindow(line, DOLVANIK_FILE_VERSION)) return *status;
    auto* app = new CDolvanikApp;
    app->SetCommandLine(line);
    wxApp::SetInstance(app);  // wxEntry starts this instance and deletes it at the end
    // Until GTK is up, wx's own messages go to standard error: without a display, its window
    // log would try to show "is DISPLAY set properly?" in a message box, and GTK ends the
    // program with a trap.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int status = wxEntry(argc, argv);
    return status < 0 ? 1 : status;  // start-up failed
}

bool CDolvanikApp::OnInit() {
    delete wxLog::SetActiveTarget(nullptr);  // from here on wx's messages in its window log
    return InitInstance();
}

int CDolvanikApp::OnExit() {
    ExitInstance();
    return wxApp::OnExit();
}

void CDolvanikApp::SetCommandLine(const WindowCommandLine& line) {
    documentPath_.clear();
    startDir1_.clear();
    startDir2_.clear();
    compareAtStart_ = line.compare;
    if (line.names.size() == 1) {
        documentPath_ = wxString::FromUTF8(line.names[0]);
    } else if (line.names.size() == 2) {
        startDir1_ = StartDirectory(line.names[0]);
        startDir2_ = StartDirectory(line.names[1]);
    }
}

platform::ProfileFile& CDolvanikApp::Profile() {
    if (!profile_) {
        profile_ =
            std::make_unique<platform::ProfileFile>(platform::DefaultProfilePath(kProfileBaseName));
    }
    return *profile_;
}

CMainFrame* CDolvanikApp::MainFrame() const {
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

bool CDolvanikApp::DocumentPathOpens() const {
    const int fd = ::open(documentPath_.fn_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return isFile;
}

bool CDolvanikApp::InitInstance() {
    // Under GTK, wx leaves the locale to the program: without it GTK's own dialogs (folder and
    // file choosers, the buttons of questions, printing) stay English. Only messages and
    // character types follow the user; numbers keep the point that the status texts and the
    // CSV file need.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    // wx's own texts (the print preview, its page count) in the user's language too, from wx's
    // catalog where it is installed; English without it.
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxLANGUAGE_DEFAULT);
    translations->AddStdCatalog();
    wxTranslations::Set(translations);
    SetAppDisplayName(wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)));
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxInitAllImageHandlers();

    // One document template: the comparison document shown in the result list of the main
    // window. There is no list of recently used files.
    docManager_ = new CDocManager;
    docManager_->SetMaxDocsOpen(1);
    new wxDocTemplate(docManager_, "Dolvan Document", wxString(), wxString(), wxString(),
                      "Dolvanik.Document", "Dolvan View", wxCLASSINFO(CDolvanikDoc),
                      wxCLASSINFO(CDolvanikView));

    if (!documentPath_.empty() && !DocumentPathOpens()) {
        const std::string path(documentPath_.utf8_str());
        wxMessageBox(wxString::FromUTF8(res::Format<res::IDS_OPEN_ERROR>(path)),
                     wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)),
                     wxOK | wxICON_WARNING);
        ExitInstance();
        return false;
    }

    CDolvanikView::SetLayoutProfile(&Profile());
    auto* frame = new CMainFrame(docManager_, &Profile());
    SetTopWindow(frame);
    wxDocument* document = docManager_->CreateDocument(wxString(), wxDOC_NEW);
    if (document == nullptr) {
        frame->Destroy();
        ExitInstance();
        return false;
    }
    if (!documentPath_.empty()) document->SetFilename(documentPath_, false);
    // Directories named on the command line enter the bar and its histories as if typed.
    if (!startDir1_.empty()) {
        frame->directoryBar->AddDirectory(1, wxString::FromUTF8(startDir1_));
        frame->directoryBar->AddDirectory(2, wxString::FromUTF8(startDir2_));
    }

    frame->Show(true);
    frame->Update();

    settings = LoadSettings(Profile());
    if (CDolvanikView* view = frame->GetActiveView()) view->TakeSettings(settings);
    OpenLog(false);
    // The copy dialog logs every step into the application's log.
    CDlgCopy::SetLogWriter([this](const std::string& text) { WriteLog(text); },
                           [this] { return TakeLogFailure(); });
    // --compare: the run starts once the main loop runs, as the command would from the menu.
    if (compareAtStart_ && !startDir1_.empty()) {
        frame->CallAfter([frame] {
            wxCommandEvent compare(wxEVT_MENU, ids::kCompare);
            compare.SetEventObject(frame);
            frame->ProcessWindowEvent(compare);
        });
    }
    return true;
}

int CDolvanikApp::ExitInstance() {
    CloseLog();
    delete docManager_;
    docManager_ = nullptr;
    CDolvanikView::SetLayoutProfile(nullptr);
    return 0;
}

void CDolvanikApp::OpenLog(bool append) {
    logFile.Open(settings.Logdatei, append);
}

void CDolvanikApp::CloseLog() {
    logFile.Close();
}

void CDolvanikApp::WriteLog(const std::string& text) {
    logFile.Write(text);
}

std::string CDolvanikApp::TakeLogFailure() {
    const int code = logFile.TakeWriteError();
    if (code == 0) return std::string();
    return res::Format<res::IDS_LOG_WRITE_FAILED>(logFile.Path(), std::strerror(code));
}

void CDolvanikApp::OnAppAbout() {
    CAboutDlg dialog(MainFrame());
    dialog.ShowModal();
}

}  // namespace dolvanik
