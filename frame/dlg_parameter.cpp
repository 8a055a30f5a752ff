#include "frame/dlg_parameter.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <limits>

#include "res/format_text.h"

namespace dolvanik {
namespace {

wxString Text(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

constexpr const char* kNoNumberMessage = "Geben Sie eine positive ganze Zahl ein.";
constexpr const char* kRangeMessage = "Geben Sie eine ganze Zahl zwischen %u und %u ein.";

}  // namespace

std::optional<uint64_t> ParseUnsignedLikeScanf(const std::string& text) {
    constexpr uint64_t kTooLarge = std::numeric_limits<uint64_t>::max();
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t firstDigit = i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value > std::numeric_limits<uint32_t>::max() ? value : value * 10 + (text[i] - '0');
    }
    if (i == firstDigit) return std::nullopt;
    // The C library turns -5 into a huge unsigned number; a number past 32 bits would wrap
    // into any range. Both must be refused, never taken for a small value.
    if ((negative && value != 0) || value > std::numeric_limits<uint32_t>::max()) return kTooLarge;
    return value;
}

CDlgParameter::CDlgParameter(wxWindow* parent, ParameterHost& app)
    : wxDialog(parent, wxID_ANY, Text("Parameter")), app_(app) {
    CreateControls();
}

void CDlgParameter::CreateControls() {
    // The template's controls in its order (which is the tab order), each at least as large as
    // the template makes it and as large as GTK needs for its text.
    auto dlu = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    auto fit = [&](wxWindow* control, int width, int height) {
        const wxSize best = control->GetBestSize();
        control->SetMinSize(wxSize(std::max(dlu(width, 0).x, best.x),
                                   height > 0 ? std::max(dlu(0, height).y, best.y) : -1));
        return control;
    };
    const int gap = dlu(4, 0).x;
    const int border = dlu(7, 0).x;

    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* logRow = new wxBoxSizer(wxHORIZONTAL);
    logRow->Add(fit(new wxStaticText(this, wxID_ANY, Text("LOG-Datei")), 40, 0), 0,
                wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    logFile_ = new wxTextCtrl(this, kLogFile);
    logRow->Add(fit(logFile_, 180, 0), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    auto* browse = new wxButton(this, kBrowseLog, Text("..."), wxDefaultPosition, wxDefaultSize,
                                wxBU_EXACTFIT);
    logRow->Add(fit(browse, 20, 0), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(logRow, 0, wxEXPAND | wxALL, border);

    auto* attributes = new wxStaticBoxSizer(wxVERTICAL, this, Text("Dateiattribute"));
    wxStaticBox* attributesBox = attributes->GetStaticBox();
    auto check = [&](int id, const char* label, int width) {
        auto* control = new wxCheckBox(attributesBox, id, Text(label));
        fit(control, width, 0);
        return control;
    };
    normal_ = check(kNormal, "Normal", 80);
    readOnly_ = check(kReadOnly, "Schreibgeschützt", 80);
    archive_ = check(kArchive, "Archiv", 80);
    hidden_ = check(kHidden, "Versteckt", 80);
    system_ = check(kSystem, "System", 80);
    auto* grid = new wxFlexGridSizer(2, dlu(0, 5).y, dlu(45, 0).x);
    grid->Add(normal_);
    grid->AddSpacer(0);
    grid->Add(readOnly_);
    grid->Add(hidden_);
    grid->Add(archive_);
    grid->Add(system_);
    attributes->Add(grid, 0, wxALL, gap);
    top->Add(attributes, 0, wxEXPAND | wxLEFT | wxRIGHT, border);

    auto* algorithm = new wxStaticBoxSizer(wxVERTICAL, this, Text("Dateivergleichs - Algorithmus"));
    wxStaticBox* algorithmBox = algorithm->GetStaticBox();
    noAlgorithm_ = new wxRadioButton(algorithmBox, wxID_ANY, wxString(), wxDefaultPosition,
                                     wxDefaultSize, wxRB_GROUP);
    noAlgorithm_->Hide();
    algorithm1_ = new wxRadioButton(algorithmBox, kAlgorithm1, Text("Algorithmus1 (CFile)"));
    algorithm2_ = new wxRadioButton(algorithmBox, kAlgorithm2, Text("Algorithmus2 (ReadFile)"));
    algorithm->Add(fit(algorithm1_, 77, 0), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    algorithm->Add(fit(algorithm2_, 90, 0), 0, wxALL, gap);
    top->Add(algorithm, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    auto* options = new wxStaticBoxSizer(wxVERTICAL, this, Text("Optionen"));
    wxStaticBox* optionsBox = options->GetStaticBox();
    auto* refreshRow = new wxBoxSizer(wxHORIZONTAL);
    refreshRow->Add(
        fit(new wxStaticText(optionsBox, wxID_ANY,
                             Text("Aktualisierungsintervall für die Statuszeile in Millisekunden")),
            182, 0),
        1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    refreshTime_ = new wxTextCtrl(optionsBox, kRefreshTime);
    refreshRow->Add(fit(refreshTime_, 40, 0), 0, wxALIGN_CENTER_VERTICAL);
    options->Add(refreshRow, 0, wxEXPAND | wxALL, gap);
    beep_ = new wxCheckBox(optionsBox, kBeep, Text("Akustisches Signal wenn fertig"));
    options->Add(fit(beep_, 112, 0), 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, Text("OK"));
    auto* cancel = new wxButton(this, wxID_CANCEL, Text("Abbrechen"));
    buttons->Add(fit(ok, 50, 0));
    buttons->AddStretchSpacer();
    buttons->Add(fit(cancel, 50, 0));
    top->Add(buttons, 0, wxEXPAND | wxALL, border);
    ok->SetDefault();

    SetSizerAndFit(top);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseLog(); }, kBrowseLog);
}

bool CDlgParameter::DoDataExchange(bool saveAndValidate) {
    auto exchangeCheck = [saveAndValidate](wxCheckBox* control, int32_t& field) {
        if (saveAndValidate) {
            field = control->GetValue() ? 1 : 0;
        } else {
            control->SetValue(field != 0);
        }
    };
    if (saveAndValidate) {
        Logdatei = logFile_->GetValue().utf8_string();
    } else {
        logFile_->ChangeValue(wxString::FromUTF8(Logdatei));
    }
    exchangeCheck(archive_, Archiv);
    exchangeCheck(hidden_, Hidden);
    exchangeCheck(readOnly_, RDOnly);
    exchangeCheck(system_, System);
    exchangeCheck(normal_, Normal);
    if (saveAndValidate) {
        Vergleichsalgorithmus = algorithm1_->GetValue() ? 0 : algorithm2_->GetValue() ? 1 : -1;
    } else {
        algorithm1_->SetValue(Vergleichsalgorithmus == 0);
        algorithm2_->SetValue(Vergleichsalgorithmus == 1);
        noAlgorithm_->SetValue(Vergleichsalgorithmus != 0 && Vergleichsalgorithmus != 1);
    }
    if (!ExchangeRefreshTime(saveAndValidate)) return false;
    exchangeCheck(beep_, Beep);
    return true;
}

bool CDlgParameter::ExchangeRefreshTime(bool saveAndValidate) {
    if (!saveAndValidate) {
        refreshTime_->ChangeValue(wxString::Format("%u", RefreshTime));
        return true;
    }
    auto refuse = [this](const std::string& message) {
        wxMessageBox(wxString::FromUTF8(message), Text("Dolvanik"), wxOK | wxICON_WARNING, this);
        refreshTime_->SetFocus();
        refreshTime_->SelectAll();
        return false;
    };
    const std::string text = refreshTime_->GetValue().utf8_string().substr(0, kMaxRefreshChars);
    const std::optional<uint64_t> value = ParseUnsignedLikeScanf(text);
    if (!value) return refuse(kNoNumberMessage);
    if (*value < kMinRefreshTime || *value > kMaxRefreshTime) {
        return refuse(res::FormatText(kRangeMessage, kMinRefreshTime, kMaxRefreshTime));
    }
    RefreshTime = static_cast<uint32_t>(*value);
    return true;
}

void CDlgParameter::OnBrowseLog() {
    DoDataExchange(true);  // a refused interval has shown its message; the choice goes on
    app_.CloseLog();
    wxString path = wxString::FromUTF8(Logdatei);
    if (ChooseLogFile(path)) {
        Logdatei = path.utf8_string();
        DoDataExchange(false);
    }
    app_.OpenLog(true);  // the log in use so far, continued
}

bool CDlgParameter::ChooseLogFile(wxString& path) {
    const wxFileName initial(path);
    wxFileDialog chooser(this, Text("Speichern unter"), initial.GetPath(), initial.GetFullName(),
                         wxString(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK) return false;
    path = chooser.GetPath();
    return true;
}

}  // namespace dolvanik
