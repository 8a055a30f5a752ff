// The settings dialog "Parameter" (template 144): the log file, the attribute filter, the
// comparison algorithm, the status line interval and the signal at the end of a run; below
// them the exclusions, the time tolerance, the compare program and the result list's choices.
#pragma once

#include <wx/dialog.h>

#include <cstdint>

#include "engine/app_settings.h"

namespace dolvanik {
namespace platform {
class ProfileFile;
}

// What the settings dialog and its command need of the application object.
class ParameterHost {
  public:
    virtual ~ParameterHost() = default;
    virtual AppSettings& Settings() = 0;
    virtual platform::ProfileFile& Profile() = 0;
    // The log named by the settings' `Logdatei`: started empty, or continued when `append`.
    virtual void OpenLog(bool append) = 0;
    virtual void CloseLog() = 0;
};

class CDlgParameter : public wxDialog {
  public:
    // Control ids of template 144.
    enum : int {
        kLogFile = 1027,
        kArchive = 1028,
        kHidden = 1029,
        kReadOnly = 1030,
        kSystem = 1031,
        kBrowseLog = 1032,
        kNormal = 1034,
        kAlgorithm1 = 1043,
        kAlgorithm2 = 1044,
        kRefreshTime = 1045,
        kBeep = 1046,
        // The later settings, in the group below.
        kExclude = 1048,
        kTimeTolerance = 1049,
        kSummerTime = 1050,
        kCompareProgram = 1051,
        kKeepCancelled = 1052,
        kFillNameColumn = 1053,
        kKeepSort = 1054,
        kBothSpellings = 1098,
        kCompareAfterCopy = 1099,
        kSshProgram = 1130,
        kRemoteProgram = 1131,
    };
    static constexpr uint32_t kMinRefreshTime = 100;
    static constexpr uint32_t kMaxRefreshTime = 5000;
    static constexpr uint32_t kMaxTimeTolerance = 86400;  // a day, in seconds

    // `initial` are the settings the dialog shows first.
    CDlgParameter(wxWindow* parent, ParameterHost& app, const AppSettings& initial);

    // The settings as the dialog shows them, and as the user left them after OK. A refused
    // interval shows its message and leaves it and the settings after it as they were; those
    // before it hold their new values.
    AppSettings settings;

    // The settings into the controls and back, through the controls' validators.
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // Button "...": chooses a new log file name. The log is closed while the file chooser is
    // open and the old log is reopened for appending afterwards; the chosen file becomes the
    // log only when the dialog is confirmed.
    void OnBrowseLog();

  protected:
    // The file chooser in its saving form, starting at `path`; true and `path` replaced by the
    // chosen full path when the user confirms.
    virtual bool ChooseLogFile(wxString& path);

  private:
    void CreateControls();

    ParameterHost& app_;
    // What the controls show of the settings, in the forms their validators exchange (the
    // interval, the exclusions and the tolerance are taken from the settings directly).
    struct Shown {
        wxString logFile;
        bool archive = false;
        bool hidden = false;
        bool readOnly = false;
        bool system = false;
        bool normal = false;
        // GTK keeps one button of a group ticked; a hidden third one is ticked when neither
        // of the two visible buttons may be.
        bool noAlgorithm = false;
        bool algorithm1 = false;
        bool algorithm2 = false;
        bool beep = false;
        bool summerTime = false;
        wxString compareProgram;
        wxString sshProgram;
        wxString remoteProgram;
        bool keepCancelled = false;
        bool fillNameColumn = false;
        bool keepSort = false;
        bool bothSpellings = false;
        bool compareAfterCopy = false;
    } shown_;
};

}  // namespace dolvanik
