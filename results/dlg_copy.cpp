#include "results/dlg_copy.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "platform/file_exists.h"
#include "platform/path.h"
#include "remote/location.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "ui/dialog_size.h"
#include "ui/display_text.h"

namespace dolvanik {
namespace {

// The largest counts the count and result lines must show in full.
constexpr int kLargestCount = 9999999;

// Whether `dir` is the root of its machine: of this one, or of another one ("host:/").
bool IsRoot(const std::string& dir) {
    remote::RemoteLocation location;
    std::string error;
    if (remote::ParseLocation(dir, location, error) != remote::LocationKind::kRemote) {
        return platform::IsRootDirectory(dir);
    }
    return !location.path.empty() && location.path.find_first_not_of("/.") == std::string::npos &&
           location.path.front() == '/';
}

std::function<void(const std::string&)>& LogWriter() {
    static std::function<void(const std::string&)> writer;
    return writer;
}

std::function<std::string()>& LogFailure() {
    static std::function<std::string()> takeFailure;
    return takeFailure;
}

}  // namespace

CDlgCopy::CDlgCopy(wxWindow* parent, std::vector<const CompareEntry*> markedRows,
                   const std::string& runDir1, const std::string& runDir2)
    : wxDialog(parent, wxID_ANY, "Kopieren der markierten Dateien", wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      selectedCount(static_cast<int>(markedRows.size())),
      sourceDir(runDir1),
      targetDir(runDir2),
      rows_(std::move(markedRows)) {
    // Gaps in dialog units, as the sizes (see ui/dialog_size.h).
    auto dlu = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    auto label = [this](int id, const char* text) {
        return new wxStaticText(this, id, wxString::FromUTF8(text));
    };
    auto field = [this](int id) {
        return AtLeast(
            new wxTextCtrl(this, id, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY),
            238, 14);
    };
    // Created in the tab order; the sizers place them.
    countLabel_ = label(kCountText, "Static");
    wxStaticText* what =
        label(wxID_ANY, "aus dem Quellverzeichnis in das Zielverzeichnis kopiert oder verschieben");
    wxStaticText* sourceLabel = label(wxID_ANY, "Quellverzeichnis");
    sourceEdit_ = static_cast<wxTextCtrl*>(field(kSourceDir));
    wxStaticText* targetLabel = label(wxID_ANY, "Zielverzeichnis");
    targetEdit_ = static_cast<wxTextCtrl*>(field(kTargetDir));
    auto* status = new wxStaticBox(this, wxID_ANY, "Status");
    wxStaticText* currentLabel = label(wxID_ANY, "Kopiere Datei");
    currentName_ = static_cast<wxTextCtrl*>(field(kCurrentName));
    wxStaticText* progressLabel = label(wxID_ANY, "Gesamtstatus");
    progress_ = new wxGauge(this, kProgress, std::max(1, selectedCount), wxDefaultPosition,
                            wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    moveBox_ = new wxCheckBox(
        this, kMoveFiles,
        wxString::FromUTF8(
            "Dateien verschieben (Dateien werden nach dem Kopieren in Quellverzeichnis gelöscht)"));
    copyButton_ =
        new wxButton(this, kCopyButton, wxString::FromUTF8(res::LoadString(res::IDS_MOVE_BUTTON)));
    // Wide enough for the longer of its two texts.
    ButtonSize(copyButton_);
    copyButton_->SetDefault();
    // The result line keeps the room of the longest line it shows.
    resultLabel_ = new wxStaticText(this, kResultText, "Static", wxDefaultPosition, wxDefaultSize,
                                    wxST_NO_AUTORESIZE);
    wxSize resultSize(0, 0);
    for (const std::string& text :
         {res::Format<res::IDS_COPY_RESULT>(kLargestCount, kLargestCount),
          res::Format<res::IDS_MOVE_RESULT>(kLargestCount, kLargestCount)}) {
        resultSize.IncTo(resultLabel_->GetTextExtent(wxString::FromUTF8(text)));
    }
    resultLabel_->SetMinSize(resultSize + wxSize(dlu(2, 0).x, 0));
    auto* close = ButtonSize(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("Schließen")));

    const int margin = dlu(7, 0).x;
    const int gap = dlu(4, 0).x;
    // The fields inside and outside the group "Status" stand in one column: the labels outside
    // start 4 dialog units left of those inside and are that much wider.
    int labelWidth = dlu(48, 0).x;
    for (const wxStaticText* text : {currentLabel, progressLabel}) {
        labelWidth = std::max(labelWidth, text->GetBestSize().x);
    }
    for (const wxStaticText* text : {sourceLabel, targetLabel}) {
        labelWidth = std::max(labelWidth, text->GetBestSize().x - gap);
    }
    // Two rows of a label and its field; the fields take the room the dialog gives.
    auto grid = [&](wxStaticText* first, wxObject* firstField, wxStaticText* second,
                    wxObject* secondField, int width, int rowGap) {
        auto* sizer = new wxFlexGridSizer(2, rowGap, gap);
        sizer->AddGrowableCol(1);
        for (auto [text, control] :
             {std::pair(first, firstField), std::pair(second, secondField)}) {
            text->SetMinSize(wxSize(width, -1));
            sizer->Add(text, wxSizerFlags().CentreVertical());
            if (auto* window = dynamic_cast<wxWindow*>(control)) {
                sizer->Add(window, wxSizerFlags().Expand());
            } else {
                sizer->Add(static_cast<wxSizer*>(control), wxSizerFlags().Expand());
            }
        }
        return sizer;
    };
    // The GTK bar is thinner than its row and drawn at the bottom of what it is given: it keeps
    // its own height, centred in a row as high as a field.
    auto* progressRow = new wxBoxSizer(wxHORIZONTAL);
    progressRow->Add(0, dlu(0, 14).y);
    progressRow->Add(progress_, wxSizerFlags(1).CentreVertical());

    int boxTop = 0, boxSide = 0;
    status->GetBordersForSizer(&boxTop, &boxSide);
    // Inside the group the labels stand 7 dialog units from its edge.
    const int inside = std::max(0, margin - boxSide);
    auto* group = new wxStaticBoxSizer(status, wxVERTICAL);
    group->AddSpacer(dlu(0, 6).y);
    group->Add(
        grid(currentLabel, currentName_, progressLabel, progressRow, labelWidth, dlu(0, 4).y),
        wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, inside));
    group->AddSpacer(dlu(0, 6).y);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(copyButton_, wxSizerFlags().CentreVertical());
    bottom->AddSpacer(dlu(8, 0).x);
    bottom->Add(resultLabel_, wxSizerFlags(1).CentreVertical());
    bottom->AddSpacer(gap);
    bottom->Add(close, wxSizerFlags().CentreVertical());

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->AddSpacer(dlu(0, 10).y);
    top->Add(countLabel_, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, dlu(10, 0).x));
    top->AddSpacer(dlu(0, 3).y);
    top->Add(what, wxSizerFlags().Border(wxLEFT | wxRIGHT, dlu(10, 0).x));
    top->AddSpacer(dlu(0, 6).y);
    // Outside the group the labels start `gap` further left and the fields keep the edges of
    // those inside it.
    auto* directories = new wxBoxSizer(wxHORIZONTAL);
    directories->AddSpacer(margin + boxSide + inside - gap);
    directories->Add(
        grid(sourceLabel, sourceEdit_, targetLabel, targetEdit_, labelWidth + gap, dlu(0, 1).y),
        wxSizerFlags(1));
    directories->AddSpacer(margin + boxSide + inside);
    top->Add(directories, wxSizerFlags().Expand());
    top->AddSpacer(dlu(0, 8).y);
    top->Add(group, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, margin));
    top->AddSpacer(dlu(0, 11).y);
    top->Add(moveBox_, wxSizerFlags().Border(wxLEFT | wxRIGHT, dlu(12, 0).x));
    top->AddSpacer(dlu(0, 9).y);
    top->Add(bottom, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, margin));
    SetSizerAndFit(top);

    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_CHECKBOX, &CDlgCopy::OnMoveToggled, this, kMoveFiles);
    Bind(wxEVT_BUTTON, &CDlgCopy::OnCopy, this, kCopyButton);
    OnInitDialog();
    CentreOnParent();
}

void CDlgCopy::OnInitDialog() {
    sourceDir = platform::WithTrailingSeparator(sourceDir);
    targetDir = platform::WithTrailingSeparator(targetDir);
    countText = res::Format<res::IDS_COPY_COUNT>(selectedCount);
    progress_->SetRange(std::max(1, selectedCount));
    progress_->SetValue(0);
    ShowStrings();
    moveFiles = 0;
    wxCommandEvent none;
    OnMoveToggled(none);
}

void CDlgCopy::ShowStrings() {
    sourceEdit_->ChangeValue(ShownText(sourceDir));
    targetEdit_->ChangeValue(ShownText(targetDir));
    countLabel_->SetLabel(wxString::FromUTF8(countText));
    resultLabel_->SetLabel(wxString::FromUTF8(resultText));
}

void CDlgCopy::SetMoveFiles(bool move) {
    moveBox_->SetValue(move);
    wxCommandEvent none;
    OnMoveToggled(none);
}

void CDlgCopy::OnMoveToggled(wxCommandEvent&) {
    moveFiles = moveBox_->GetValue() ? 1 : 0;
    copyButton_->SetLabel(wxString::FromUTF8(
        res::LoadString(moveFiles == 1 ? res::IDS_MOVE_BUTTON : res::IDS_COPY_BUTTON)));
}

wxString CDlgCopy::ButtonText() const {
    return copyButton_->GetLabel();
}
wxString CDlgCopy::ResultLine() const {
    return resultLabel_->GetLabel();
}
wxString CDlgCopy::CountLine() const {
    return countLabel_->GetLabel();
}

bool CDlgCopy::EnsureTargetDirectories(const std::string& targetPath) {
    // Beneath the target directory no link is followed; a path elsewhere is taken from the root.
    if (targetPath.compare(0, targetDir.size(), targetDir) == 0) {
        return dolvanik::EnsureTargetDirectories(targetDir, targetPath.substr(targetDir.size()),
                                                 *this);
    }
    const size_t rootSeparator = !targetPath.empty() && targetPath.front() == '/' ? 1 : 0;
    return dolvanik::EnsureTargetDirectories("/", targetPath.substr(rootSeparator), *this);
}

bool CDlgCopy::ConfirmRootDirectories() {
    auto ask = [this](int questionId) {
        wxMessageDialog question(this, wxString::FromUTF8(res::LoadString(questionId)),
                                 wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)),
                                 wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        question.SetYesNoLabels("&Ja", "&Nein");
        return question.ShowModal() == wxID_YES;
    };
    if (IsRoot(targetDir) && !ask(res::IDS_TARGET_IS_ROOT)) return false;
    return moveFiles != 1 || !IsRoot(sourceDir) || ask(res::IDS_SOURCE_IS_ROOT);
}

void CDlgCopy::OnCopy(wxCommandEvent&) {
    if (!ConfirmRootDirectories()) return;
    transferred = true;
    resultText.clear();
    ShowStrings();
    copiedNames.clear();
    failedNames.clear();
    progress_->SetValue(0);

    TransferResult result =
        RunTransfer(rows_, sourceDir, targetDir, moveFiles == 1, *this, &connectOptions);
    resultText = TransferResultText(result, moveFiles == 1);
    copiedNames = std::move(result.copiedNames);
    failedNames = std::move(result.failedNames);
    ShowStrings();
    if (LogFailure()) {
        if (const std::string failure = LogFailure()(); !failure.empty()) ShowMessage(failure);
    }
}

void CDlgCopy::SetLogWriter(std::function<void(const std::string&)> writer,
                            std::function<std::string()> takeFailure) {
    LogWriter() = std::move(writer);
    LogFailure() = std::move(takeFailure);
}

void CDlgCopy::WriteLog(const std::string& text) {
    if (LogWriter()) LogWriter()(text);
}

void CDlgCopy::ShowMessage(const std::string& text) {
    wxMessageBox(ShownText(text), wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)),
                 wxOK | wxICON_WARNING, this);
}

void CDlgCopy::ShowCurrentName(const std::string& name) {
    currentName_->ChangeValue(ShownText(name));
    currentName_->Update();
}

void CDlgCopy::Connecting(const std::string& machine) {
    ShowCurrentName(res::Format<res::IDS_CONNECTING>(machine));
}

void CDlgCopy::SetProgress(int done) {
    progress_->SetValue(std::min(done, progress_->GetRange()));
    // A GTK progress bar painted at once (Update) keeps the width of its bar from before the
    // change, for good; it needs the toolkit's own layout pass, which only its event loop runs.
    catchUp_.CatchUp();
}

}  // namespace dolvanik
