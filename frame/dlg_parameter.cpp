/*
 * A modal settings dialog edits its own copy of AppSettings, held in `settings`, on two notebook
 * pages. Most controls are bound by wxGenericValidator to plain bools and strings in shown_:
 * TransferDataToWindow fills these from the settings before the validators run, and
 * TransferDataFromWindow maps them back after. The refresh interval, time tolerance and exclusion
 * patterns are bound straight to fields of `settings` by their own validators. The log file button
 * takes the controls, closes the host's log, lets the user choose a file and reopens the log
 * through ParameterHost.
 */
#include "frame/dlg_parameter.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include <algorithm>

#include "frame/exclusion_validator.h"
#include "frame/refresh_time_validator.h"

namespace dolvanik {
namespace {

// Reads the literal as UTF-8, which the umlauts in the German labels need.
wxString Text(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

}  // namespace

// Only builds the controls; their values are filled in when wx calls TransferDataToWindow, as it
// does when the dialog is initialised.
CDlgParameter::CDlgParameter(wxWindow* parent, ParameterHost& app, const AppSettings& initial)
    : wxDialog(parent, wxID_ANY, Text("Parameter")), settings(initial), app_(app) {
    CreateControls();
}

void CDlgParameter::CreateControls() {
    // The template's controls in its order (which is the tab order), each at least as large as
    // the template makes it and as large as GTK needs for its text.
    auto dlu = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    // Sets the minimum size to the larger of the template's size in dialog units and the control's
    // best size; a height of 0 leaves the height to the control (-1). Example: if 40 dialog units
    // come to 60 pixels and a label's text needs 72, its minimum width is 72.
    auto fit = [&](wxWindow* control, int width, int height) {
        const wxSize best = control->GetBestSize();
        control->SetMinSize(wxSize(std::max(dlu(width, 0).x, best.x),
                                   height > 0 ? std::max(dlu(0, height).y, best.y) : -1));
        return control;
    };
    const int gap = dlu(4, 0).x;
    const int border = dlu(7, 0).x;

    // Two pages: the template's controls as they always stood, and the later settings. On one
    // page the dialog would be taller than a screen of 800 x 600.
    auto* pages = new wxNotebook(this, wxID_ANY);
    auto* general = new wxPanel(pages);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* logRow = new wxBoxSizer(wxHORIZONTAL);
    logRow->Add(fit(new wxStaticText(general, wxID_ANY, Text("LOG-Datei")), 40, 0), 0,
                wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    // The path is bound to shown_.logFile rather than to settings; TransferDataToWindow converts
    // it from UTF-8.
    auto* logFile = new wxTextCtrl(general, kLogFile, wxString(), wxDefaultPosition, wxDefaultSize,
                                   0, wxGenericValidator(&shown_.logFile));
    logRow->Add(fit(logFile, 180, 0), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    auto* browse = new wxButton(general, kBrowseLog, Text("..."), wxDefaultPosition, wxDefaultSize,
                                wxBU_EXACTFIT);
    logRow->Add(fit(browse, 20, 0), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(logRow, 0, wxEXPAND | wxALL, border);

    auto* attributes = new wxStaticBoxSizer(wxVERTICAL, general, Text("Dateiattribute"));
    wxStaticBox* attributesBox = attributes->GetStaticBox();
    // Each attribute box is made a child of the static box and is at least 80 dialog units wide.
    auto check = [&](int id, const char* label, bool* shown) {
        return fit(new wxCheckBox(attributesBox, id, Text(label), wxDefaultPosition, wxDefaultSize,
                                  0, wxGenericValidator(shown)),
                   80, 0);
    };
    wxWindow* normal = check(kNormal, "Normal", &shown_.normal);
    wxWindow* readOnly = check(kReadOnly, "Schreibgeschützt", &shown_.readOnly);
    wxWindow* archive = check(kArchive, "Archiv", &shown_.archive);
    wxWindow* hidden = check(kHidden, "Versteckt", &shown_.hidden);
    wxWindow* system = check(kSystem, "System", &shown_.system);
    // Two columns, with 5 dialog units between rows and 45 between columns. The boxes were created
    // in the template's tab order but are placed differently: Normal alone in the first row, then
    // Schreibgeschützt beside Versteckt, then Archiv beside System.
    auto* grid = new wxFlexGridSizer(2, dlu(0, 5).y, dlu(45, 0).x);
    grid->Add(normal);
    grid->AddSpacer(0);
    grid->Add(readOnly);
    grid->Add(hidden);
    grid->Add(archive);
    grid->Add(system);
    attributes->Add(grid, 0, wxALL, gap);
    top->Add(attributes, 0, wxEXPAND | wxLEFT | wxRIGHT, border);

    auto* algorithm =
        new wxStaticBoxSizer(wxVERTICAL, general, Text("Dateivergleichs - Algorithmus"));
    wxStaticBox* algorithmBox = algorithm->GetStaticBox();
    auto radio = [&](int id, const char* label, bool* shown, long style) {
        return new wxRadioButton(algorithmBox, id, Text(label), wxDefaultPosition, wxDefaultSize,
                                 style, wxGenericValidator(shown));
    };
    // An invisible button opens the radio group and carries shown_.noAlgorithm, so a setting that
    // is neither 0 nor 1 shows with neither visible button checked; its wxRB_GROUP also puts both
    // visible buttons into one group.
    radio(wxID_ANY, "", &shown_.noAlgorithm, wxRB_GROUP)->Hide();
    wxWindow* algorithm1 = radio(kAlgorithm1, "Algorithmus1 (CFile)", &shown_.algorithm1, 0);
    wxWindow* algorithm2 = radio(kAlgorithm2, "Algorithmus2 (ReadFile)", &shown_.algorithm2, 0);
    algorithm->Add(fit(algorithm1, 77, 0), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    algorithm->Add(fit(algorithm2, 90, 0), 0, wxALL, gap);
    top->Add(algorithm, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    auto* options = new wxStaticBoxSizer(wxVERTICAL, general, Text("Optionen"));
    wxStaticBox* optionsBox = options->GetStaticBox();
    auto* refreshRow = new wxBoxSizer(wxHORIZONTAL);
    refreshRow->Add(
        fit(new wxStaticText(optionsBox, wxID_ANY,
                             Text("Aktualisierungsintervall für die Statuszeile in Millisekunden")),
            182, 0),
        1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    // Bound straight to settings.RefreshTime; its validator refuses any value outside
    // kMinRefreshTime to kMaxRefreshTime.
    auto* refreshTime = new wxTextCtrl(
        optionsBox, kRefreshTime, wxString(), wxDefaultPosition, wxDefaultSize, 0,
        RefreshTimeValidator(&settings.RefreshTime, kMinRefreshTime, kMaxRefreshTime));
    refreshRow->Add(fit(refreshTime, 40, 0), 0, wxALIGN_CENTER_VERTICAL);
    options->Add(refreshRow, 0, wxEXPAND | wxALL, gap);
    auto* beep =
        new wxCheckBox(optionsBox, kBeep, Text("Akustisches Signal wenn fertig"), wxDefaultPosition,
                       wxDefaultSize, 0, wxGenericValidator(&shown_.beep));
    options->Add(fit(beep, 112, 0), 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    top->AddSpacer(border);
    general->SetSizer(top);
    pages->AddPage(general, Text("Allgemein"));

    auto* more = new wxPanel(pages);
    auto* moreSizer = new wxBoxSizer(wxVERTICAL);
    auto* later = new wxStaticBoxSizer(wxVERTICAL, more, Text("Vergleich und Anzeige"));
    wxStaticBox* laterBox = later->GetStaticBox();
    // Two columns, labels on the left and controls on the right; column 1 grows, so the expanding
    // text fields take any width the dialog gains.
    auto* fields = new wxFlexGridSizer(2, dlu(0, 4).y, gap);
    fields->AddGrowableCol(1);
    auto label = [&](const char* text) {
        fields->Add(new wxStaticText(laterBox, wxID_ANY, Text(text)), 0, wxALIGN_CENTER_VERTICAL);
    };
    label("Ausschließen (Muster, durch ; getrennt)");
    auto* exclude = new wxTextCtrl(laterBox, kExclude, wxString(), wxDefaultPosition, wxDefaultSize,
                                   0, ExclusionValidator(&settings.Ausschliessen));
    fields->Add(fit(exclude, 120, 0), 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    label("Zeittoleranz (Sekunden)");
    // Uses the same range validator as the interval, here from 0 to kMaxTimeTolerance seconds,
    // bound straight to settings.Zeittoleranz.
    auto* tolerance =
        new wxTextCtrl(laterBox, kTimeTolerance, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                       RefreshTimeValidator(&settings.Zeittoleranz, 0, kMaxTimeTolerance));
    fields->Add(fit(tolerance, 40, 0), 0, wxALIGN_CENTER_VERTICAL);
    // An empty label cell keeps the check box in the control column.
    fields->AddSpacer(0);
    auto* summerTime = new wxCheckBox(
        laterBox, kSummerTime, Text("Eine Stunde Unterschied (Sommerzeit) gilt als gleich"),
        wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&shown_.summerTime));
    fields->Add(summerTime, 0, wxALIGN_CENTER_VERTICAL);
    label("Vergleichsprogramm (%1 %2)");
    auto* compareProgram =
        new wxTextCtrl(laterBox, kCompareProgram, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                       wxGenericValidator(&shown_.compareProgram));
    fields->Add(fit(compareProgram, 120, 0), 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    // How a directory on another machine is reached; empty: ssh, and the terminal program there.
    label("SSH-Programm (leer: ssh)");
    fields->Add(fit(new wxTextCtrl(laterBox, kSshProgram, wxString(), wxDefaultPosition,
                                   wxDefaultSize, 0, wxGenericValidator(&shown_.sshProgram)),
                    120, 0),
                1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    label("Programm auf dem anderen Rechner (leer: dolvanik-cli)");
    fields->Add(fit(new wxTextCtrl(laterBox, kRemoteProgram, wxString(), wxDefaultPosition,
                                   wxDefaultSize, 0, wxGenericValidator(&shown_.remoteProgram)),
                    120, 0),
                1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    // Each check box takes a row of its own: an empty label cell, then the box in the right
    // column.
    auto laterCheck = [&](int id, const char* text, bool* shown) {
        fields->AddSpacer(0);
        fields->Add(new wxCheckBox(laterBox, id, Text(text), wxDefaultPosition, wxDefaultSize, 0,
                                   wxGenericValidator(shown)),
                    0, wxALIGN_CENTER_VERTICAL);
    };
    laterCheck(kFillNameColumn, "Spalte \"Dateiname\" füllt die freie Breite",
               &shown_.fillNameColumn);
    laterCheck(kKeepSort, "Sortierung bei neuem Vergleich behalten", &shown_.keepSort);
    laterCheck(kBothSpellings, "Beide Schreibweisen bei Groß-/Kleinschreibung zeigen",
               &shown_.bothSpellings);
    laterCheck(kCompareAfterCopy, "Nach Kopieren/Verschieben die Dateien neu vergleichen",
               &shown_.compareAfterCopy);
    laterCheck(kKeepCancelled, "Bei Abbruch die fertig verglichenen Dateien behalten",
               &shown_.keepCancelled);
    later->Add(fields, 0, wxEXPAND | wxALL, gap);
    moreSizer->Add(later, 0, wxEXPAND | wxALL, border);
    more->SetSizer(moreSizer);
    pages->AddPage(more, Text("Weitere Einstellungen"));

    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(pages, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, Text("OK"));
    auto* cancel = new wxButton(this, wxID_CANCEL, Text("Abbrechen"));
    buttons->Add(fit(ok, 50, 0));
    buttons->AddStretchSpacer();
    buttons->Add(fit(cancel, 50, 0));
    dialogSizer->Add(buttons, 0, wxEXPAND | wxALL, border);
    ok->SetDefault();

    // The dialog's size follows from the minimum sizes that fit set.
    SetSizerAndFit(dialogSizer);
    // Only the browse button gets a handler here; OK and Cancel rely on the standard IDs, whose
    // default handling ends the dialog, OK only after the validators accept.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseLog(); }, kBrowseLog);
}

bool CDlgParameter::TransferDataToWindow() {
    // shown_ must be filled before the base call, since the generic validators copy it into the
    // controls.
    shown_.logFile = wxString::FromUTF8(settings.Logdatei);
    shown_.archive = settings.Archiv != 0;
    shown_.hidden = settings.Hidden != 0;
    shown_.readOnly = settings.RDOnly != 0;
    shown_.system = settings.System != 0;
    shown_.normal = settings.Normal != 0;
    shown_.algorithm1 = settings.Vergleichsalgorithmus == 0;
    shown_.algorithm2 = settings.Vergleichsalgorithmus == 1;
    shown_.noAlgorithm = !shown_.algorithm1 && !shown_.algorithm2;
    shown_.beep = settings.Beep != 0;
    shown_.summerTime = settings.Sommerzeit != 0;
    shown_.compareProgram = wxString::FromUTF8(settings.Vergleichsprogramm);
    shown_.sshProgram = wxString::FromUTF8(settings.SshProgramm);
    shown_.remoteProgram = wxString::FromUTF8(settings.EntferntesProgramm);
    shown_.keepCancelled = settings.AbgebrochenBehalten != 0;
    shown_.fillNameColumn = settings.NamensspalteFuellen != 0;
    shown_.keepSort = settings.SortierungBehalten != 0;
    shown_.bothSpellings = settings.BeideSchreibweisen != 0;
    shown_.compareAfterCopy = settings.NachKopierenVergleichen != 0;
    return wxDialog::TransferDataToWindow();
}

bool CDlgParameter::TransferDataFromWindow() {
    // The controls are taken in their order and the taking stops at a refused interval: the
    // settings before it are taken even then, the signal after it only with it.
    const bool taken = wxDialog::TransferDataFromWindow();
    settings.Logdatei = shown_.logFile.utf8_string();
    settings.Archiv = shown_.archive ? 1 : 0;
    settings.Hidden = shown_.hidden ? 1 : 0;
    settings.RDOnly = shown_.readOnly ? 1 : 0;
    settings.System = shown_.system ? 1 : 0;
    settings.Normal = shown_.normal ? 1 : 0;
    // A setting other than 0 or 1, shown with the hidden button checked, comes back as -1.
    settings.Vergleichsalgorithmus = shown_.algorithm1 ? 0 : shown_.algorithm2 ? 1 : -1;
    if (taken) {
        settings.Beep = shown_.beep ? 1 : 0;
        settings.Sommerzeit = shown_.summerTime ? 1 : 0;
        settings.Vergleichsprogramm = shown_.compareProgram.utf8_string();
        settings.SshProgramm = shown_.sshProgram.utf8_string();
        settings.EntferntesProgramm = shown_.remoteProgram.utf8_string();
        settings.AbgebrochenBehalten = shown_.keepCancelled ? 1 : 0;
        settings.NamensspalteFuellen = shown_.fillNameColumn ? 1 : 0;
        settings.SortierungBehalten = shown_.keepSort ? 1 : 0;
        settings.BeideSchreibweisen = shown_.bothSpellings ? 1 : 0;
        settings.NachKopierenVergleichen = shown_.compareAfterCopy ? 1 : 0;
    }
    return taken;
}

void CDlgParameter::OnBrowseLog() {
    TransferDataFromWindow();  // a refused interval has shown its message; the choice goes on
    // Closed before the chooser opens; OpenLog below reopens it on both paths, whether a file was
    // chosen or not.
    app_.CloseLog();
    wxString path = wxString::FromUTF8(settings.Logdatei);
    if (ChooseLogFile(path)) {
        settings.Logdatei = path.utf8_string();
        // Rewrites every control from settings, which is why the controls are taken first above;
        // values not taken because of a refused interval go back to their settings values.
        TransferDataToWindow();
    }
    app_.OpenLog(true);  // the log in use so far, continued
}

bool CDlgParameter::ChooseLogFile(wxString& path) {
    // The chooser starts in the folder of the current path with its file name filled in; with an
    // empty path, both are empty.
    const wxFileName initial(path);
    wxFileDialog chooser(this, Text("Speichern unter"), initial.GetPath(), initial.GetFullName(),
                         wxString(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // On cancel `path` stays as it was, and false tells the caller to keep the setting.
    if (chooser.ShowModal() != wxID_OK) return false;
    path = chooser.GetPath();
    return true;
}

}  // namespace dolvanik
