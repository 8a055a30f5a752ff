#include "results/dlg_copy.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "engine/compare_request.h"
#include "platform/path.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "results/dolvanik_view.h"
#include "ui/display_text.h"

namespace dolvanik {
namespace {

// The pause between two repaints of the dialog during a run.
constexpr uint32_t kCatchUpInterval = 40;

std::function<void(const std::string&)>& LogWriter() {
    static std::function<void(const std::string&)> writer;
    return writer;
}

}  // namespace

CDlgCopy::CDlgCopy(wxWindow* parent, CDolvanikView* view, const CompareResult* result, int selected)
    : wxDialog(parent, wxID_ANY, "Kopieren der markierten Dateien", wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      listView(view),
      selectedCount(selected),
      result_(result) {
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    // A label at least as wide as the layout gives it and as its text needs.
    auto label = [&](int id, const char* text, int x, int y, int width) {
        auto* control = new wxStaticText(this, id, wxString::FromUTF8(text), at(x, y));
        control->SetSize(wxSize(std::max(size(width, 0).x, control->GetBestSize().x),
                                std::max(size(0, 8).y, control->GetBestSize().y)));
        return control;
    };
    countLabel_ = label(kCountText, "Static", 10, 10, 267);
    label(wxID_ANY, "aus dem Quellverzeichnis in das Zielverzeichnis kopiert oder verschieben", 10,
          21, 267);
    new wxStaticBox(this, wxID_ANY, "Status", at(7, 72), size(303, 51));
    // The fields stand in one column right of their labels, moved right where a label needs more
    // room than the layout gives; their right edge stays.
    int fieldLeft = at(66, 0).x;
    for (const wxStaticText* text : {label(wxID_ANY, "Quellverzeichnis", 10, 37, 55),
                                     label(wxID_ANY, "Zielverzeichnis", 10, 52, 55),
                                     label(wxID_ANY, "Kopiere Datei", 14, 88, 49),
                                     label(wxID_ANY, "Gesamtstatus", 14, 105, 46)}) {
        fieldLeft = std::max(fieldLeft, text->GetRect().GetRight() + size(4, 0).x);
    }
    const int fieldWidth = at(66 + 238, 0).x - fieldLeft;
    auto edit = [&](int id, int y) {
        auto* control = new wxTextCtrl(this, id, wxString(), wxPoint(fieldLeft, at(0, y).y),
                                       wxDefaultSize, wxTE_READONLY);
        control->SetSize(wxSize(fieldWidth, std::max(size(0, 14).y, control->GetBestSize().y)));
        return control;
    };
    sourceEdit_ = edit(kSourceDir, 35);
    targetEdit_ = edit(kTargetDir, 50);
    currentName_ = edit(kCurrentName, 85);
    progress_ = new wxGauge(this, kProgress, std::max(1, selectedCount), wxDefaultPosition,
                            wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    // The GTK bar is thinner than its row and drawn at the bottom of what it is given: it gets
    // its own height, centred in the row beside its label.
    const int gaugeHeight = std::min(size(0, 14).y, progress_->GetBestSize().y);
    progress_->SetSize(fieldLeft, at(0, 103).y + (size(0, 14).y - gaugeHeight) / 2, fieldWidth,
                       gaugeHeight);
    moveBox_ = new wxCheckBox(
        this, kMoveFiles,
        wxString::FromUTF8(
            "Dateien verschieben (Dateien werden nach dem Kopieren in Quellverzeichnis gelöscht)"),
        at(12, 134));
    moveBox_->SetSize(wxSize(std::max(size(291, 0).x, moveBox_->GetBestSize().x),
                             std::max(size(0, 10).y, moveBox_->GetBestSize().y)));
    copyButton_ =
        new wxButton(this, kCopyButton, wxString::FromUTF8(res::LoadString(res::IDS_COPY_BUTTON)),
                     at(7, 153), size(50, 14));
    // Wide enough for the longer of its two texts.
    copyButton_->SetLabel(wxString::FromUTF8(res::LoadString(res::IDS_MOVE_BUTTON)));
    const int buttonWidth = std::max(size(50, 0).x, copyButton_->GetBestSize().x);
    copyButton_->SetSize(wxSize(buttonWidth, size(0, 14).y));
    copyButton_->SetDefault();
    // The result line fills the room between the two buttons; the right button moves (and the
    // dialog grows) where the longest result line needs more room.
    const int resultLeft = at(7, 0).x + buttonWidth + size(8, 0).x;
    resultLabel_ = new wxStaticText(this, kResultText, "Static", wxPoint(resultLeft, at(0, 156).y),
                                    wxDefaultSize, wxST_NO_AUTORESIZE);
    // Measured as text: a label that keeps its size keeps its first best size too.
    int resultWidth = 0;
    for (int id : {res::IDS_COPY_RESULT, res::IDS_MOVE_RESULT}) {
        resultWidth = std::max(
            resultWidth,
            resultLabel_
                ->GetTextExtent(wxString::FromUTF8(DOLVANIK_FORMAT_ID(id, 9999999, 9999999)))
                .x);
    }
    auto* close = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("Schließen"));
    close->SetSize(std::max(at(260, 0).x, resultLeft + resultWidth + size(4, 0).x), at(0, 153).y,
                   std::max(size(50, 0).x, close->GetBestSize().x), size(0, 14).y);
    resultLabel_->SetSize(wxSize(close->GetPosition().x - size(4, 0).x - resultLeft,
                                 std::max(size(0, 8).y, GetCharHeight())));

    const int right = std::max({moveBox_->GetRect().GetRight() + size(7, 0).x,
                                close->GetRect().GetRight() + size(7, 0).x, size(317, 0).x});
    SetClientSize(wxSize(right, size(0, 174).y));
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_CHECKBOX, &CDlgCopy::OnMoveToggled, this, kMoveFiles);
    Bind(wxEVT_BUTTON, &CDlgCopy::OnCopy, this, kCopyButton);
    OnInitDialog();
    CentreOnParent();
}

void CDlgCopy::OnInitDialog() {
    if (result_ != nullptr) {
        sourceDir = result_->runDir1;
        targetDir = result_->runDir2;
    }
    sourceDir = platform::WithTrailingSeparator(sourceDir);
    targetDir = platform::WithTrailingSeparator(targetDir);
    countText = DOLVANIK_FORMAT_ID(res::IDS_COPY_COUNT, selectedCount);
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
                                                 *this) == 0;
    }
    const size_t rootSeparator = !targetPath.empty() && targetPath.front() == '/' ? 1 : 0;
    return dolvanik::EnsureTargetDirectories("/", targetPath.substr(rootSeparator), *this) == 0;
}

void CDlgCopy::OnCopy(wxCommandEvent&) {
    resultText.clear();
    ShowStrings();
    copiedNames.clear();
    failedNames.clear();
    progress_->SetValue(0);

    // The rows marked now, in the list's order.
    std::vector<const CompareEntry*> rows;
    if (listView != nullptr) {
        wxListCtrl* list = listView->GetListCtrl();
        for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
            if (const CompareEntry* entry = listView->RowEntry(row)) rows.push_back(entry);
        }
    }
    TransferResult result = RunTransfer(rows, sourceDir, targetDir, moveFiles == 1, *this);
    copiedNames = std::move(result.copiedNames);
    failedNames = std::move(result.failedNames);
    resultText = DOLVANIK_FORMAT_ID(moveFiles == 1 ? res::IDS_MOVE_RESULT : res::IDS_COPY_RESULT,
                                    static_cast<int>(copiedNames.size()),
                                    static_cast<int>(failedNames.size()));
    ShowStrings();
}

void CDlgCopy::SetLogWriter(std::function<void(const std::string&)> writer) {
    LogWriter() = std::move(writer);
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

void CDlgCopy::SetProgress(int done) {
    progress_->SetValue(std::min(done, progress_->GetRange()));
    // A GTK progress bar painted at once (Update) keeps the width of its bar from before the
    // change, for good; it needs the toolkit's own layout pass, which only its event loop runs.
    catchUp_.CatchUp(kCatchUpInterval);
}

}  // namespace dolvanik
