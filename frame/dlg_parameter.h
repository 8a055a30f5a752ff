// The settings dialog "Parameter" (template 144): the log file, the attribute filter, the
// comparison algorithm, the status line interval and the signal at the end of a run.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/app_settings.h"

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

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

// Reads the refresh interval as the C library's formatted input reads an unsigned number:
// blanks skipped, an optional sign, decimal digits, anything after them ignored. No value when
// no digit can be read; a negative number or one beyond 32 bits reads as a number too large
// for every range.
std::optional<uint64_t> ParseUnsignedLikeScanf(const std::string& text);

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
    };
    static constexpr uint32_t kMinRefreshTime = 100;
    static constexpr uint32_t kMaxRefreshTime = 5000;
    // The edit field is read up to this many characters.
    static constexpr size_t kMaxRefreshChars = 63;

    CDlgParameter(wxWindow* parent, ParameterHost& app);

    // The nine settings, named after their profile keys; the opener sets them all.
    std::string Logdatei;
    int32_t Archiv = 0;
    int32_t Hidden = 0;
    int32_t RDOnly = 0;
    int32_t System = 0;
    int32_t Normal = 0;
    int32_t Vergleichsalgorithmus = 1;  // 0 or 1 tick a button; -1 when none is ticked
    uint32_t RefreshTime = 2000;
    int32_t Beep = 0;

    // Fields into controls (`saveAndValidate` false) or controls into fields with validation
    // (true), in the order of the controls. A refused interval shows its message, puts the
    // focus on its field and returns false; the fields before it keep their new values.
    bool DoDataExchange(bool saveAndValidate);

    bool TransferDataToWindow() override { return DoDataExchange(false); }
    bool TransferDataFromWindow() override { return DoDataExchange(true); }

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
    bool ExchangeRefreshTime(bool saveAndValidate);

    ParameterHost& app_;
    wxTextCtrl* logFile_ = nullptr;
    wxCheckBox* archive_ = nullptr;
    wxCheckBox* hidden_ = nullptr;
    wxCheckBox* readOnly_ = nullptr;
    wxCheckBox* system_ = nullptr;
    wxCheckBox* normal_ = nullptr;
    // GTK keeps one button of a group ticked; this hidden one is ticked when neither of the two
    // visible buttons may be.
    wxRadioButton* noAlgorithm_ = nullptr;
    wxRadioButton* algorithm1_ = nullptr;
    wxRadioButton* algorithm2_ = nullptr;
    wxTextCtrl* refreshTime_ = nullptr;
    wxCheckBox* beep_ = nullptr;
};

}  // namespace dolvanik
