/*
 * Builds the dialog that copies or moves the rows marked in the result list from the source
 * directory into the target directory. The constructor lays out every control at fixed dialog-unit
 * positions, binds the checkbox and the copy button, and then calls OnInitDialog, which takes the
 * run directories from the document, formats the count line and resets the gauge. OnCopy collects
 * the marked rows in list order and runs the transfer synchronously, passing the dialog itself to
 * RunTransfer. ShowCurrentName and SetProgress repaint at once, so they stay visible while the
 * handler has not returned. The log writer is one function shared by every dialog of this class.
 */
#include "transfer/dlg_copy.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "engine/compare_document.h"
#include "platform/path.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "results/display_text.h"
#include "results/dolvanik_view.h"

namespace dolvanik {
namespace {

// Names are raw bytes; DisplayUtf8 turns them into showable UTF-8 before they become a wxString.
wxString Shown(const std::string& bytes) {
    return wxString::FromUTF8(DisplayUtf8(bytes));
}

// A function-local static, so every CDlgCopy shares one writer; it is empty until SetLogWriter
// sets it.
std::function<void(const std::string&)>& LogWriter() {
    static std::function<void(const std::string&)> writer;
    return writer;
}

}  // namespace

CDlgCopy::CDlgCopy(wxWindow* parent, CDolvanikView* view, CompareDocument* document, int selected)
    : wxDialog(parent, wxID_ANY, "Kopieren der markierten Dateien", wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      listView(view),
      selectedCount(selected),
      document_(document) {
    // Positions and sizes are given in dialog units and converted to pixels, so the layout scales
    // with the dialog's font.
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    // A label at least as wide as the layout gives it and as its text needs.
    auto label = [&](int id, const char* text, int x, int y, int width) {
        auto* control = new wxStaticText(this, id, wxString::FromUTF8(text), at(x, y));
        // For example, a label given width 55 gets at least 55 dialog units in pixels, or more if
        // its text's best width is larger, and at least 8 units of height.
        control->SetSize(wxSize(std::max(size(width, 0).x, control->GetBestSize().x),
                                std::max(size(0, 8).y, control->GetBestSize().y)));
        return control;
    };
    auto edit = [&](int id, int y) {
        auto* control =
            new wxTextCtrl(this, id, wxString(), at(66, y), wxDefaultSize, wxTE_READONLY);
        // Each edit starts at x 66 and is 238 units wide, with a height of 14 units or the
        // control's best height if that is larger.
        control->SetSize(wxSize(size(238, 0).x, std::max(size(0, 14).y, control->GetBestSize().y)));
        return control;
    };

    // The text set here is replaced by countText in ShowStrings, which OnInitDialog calls.
    countLabel_ = label(kCountText, "Static", 10, 10, 267);
    label(wxID_ANY, "aus dem Quellverzeichnis in das Zielverzeichnis kopiert oder verschieben", 10,
          21, 267);
    label(wxID_ANY, "Quellverzeichnis", 10, 37, 55);
    sourceEdit_ = edit(kSourceDir, 35);
    label(wxID_ANY, "Zielverzeichnis", 10, 52, 55);
    targetEdit_ = edit(kTargetDir, 50);
    new wxStaticBox(this, wxID_ANY, "Status", at(7, 72), size(303, 51));
    label(wxID_ANY, "Kopiere Datei", 14, 88, 49);
    currentName_ = edit(kCurrentName, 85);
    label(wxID_ANY, "Gesamtstatus", 14, 105, 46);
    // The range is at least 1, so a dialog opened with zero marked rows still gets a valid gauge.
    progress_ = new wxGauge(this, kProgress, std::max(1, selectedCount), at(66, 103), size(238, 14),
                            wxGA_HORIZONTAL | wxGA_SMOOTH);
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
    // The width is measured while the button shows the move text; OnMoveToggled, called from
    // OnInitDialog, sets the copy text back while the box is unchecked.
    const int buttonWidth = std::max(size(50, 0).x, copyButton_->GetBestSize().x);
    copyButton_->SetSize(wxSize(buttonWidth, size(0, 14).y));
    copyButton_->SetDefault();
    // Placed 8 units to the right of the measured button; wxST_NO_AUTORESIZE keeps its width when
    // the result text changes.
    resultLabel_ = new wxStaticText(
        this, kResultText, "Static", wxPoint(at(7, 0).x + buttonWidth + size(8, 0).x, at(0, 156).y),
        wxSize(size(185, 0).x, std::max(size(0, 8).y, GetCharHeight())), wxST_NO_AUTORESIZE);
    new wxButton(this, wxID_CANCEL, wxString::FromUTF8("Schließen"), at(260, 153), size(50, 14));

    // The client width is 317 units, or more when the checkbox's text reaches further, plus a
    // 7-unit margin.
    const int right = std::max(moveBox_->GetRect().GetRight() + size(7, 0).x, size(317, 0).x);
    SetClientSize(wxSize(right, size(0, 174).y));
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_CHECKBOX, &CDlgCopy::OnMoveToggled, this, kMoveFiles);
    Bind(wxEVT_BUTTON, &CDlgCopy::OnCopy, this, kCopyButton);
    // Called only after all controls exist, because it writes into them.
    OnInitDialog();
    CentreOnParent();
}

void CDlgCopy::OnInitDialog() {
    // Without a document, sourceDir and targetDir keep whatever values they already hold.
    if (document_ != nullptr) {
        sourceDir = document_->runDir1;
        targetDir = document_->runDir2;
    }
    // The trailing separator lets names be appended to both directories directly.
    sourceDir = platform::WithTrailingSeparator(sourceDir);
    targetDir = platform::WithTrailingSeparator(targetDir);
    countText = DOLVANIK_FORMAT_ID(res::IDS_COPY_COUNT, selectedCount);
    progress_->SetRange(std::max(1, selectedCount));
    progress_->SetValue(0);
    ShowStrings();
    // OnMoveToggled then sets moveFiles and the button text from the checkbox, which is unchecked
    // at this point.
    moveFiles = 0;
    wxCommandEvent none;
    OnMoveToggled(none);
}

void CDlgCopy::ShowStrings() {
    // ChangeValue, unlike SetValue, sends no text-change event.
    sourceEdit_->ChangeValue(Shown(sourceDir));
    targetEdit_->ChangeValue(Shown(targetDir));
    countLabel_->SetLabel(wxString::FromUTF8(countText));
    resultLabel_->SetLabel(wxString::FromUTF8(resultText));
}

void CDlgCopy::SetMoveFiles(bool move) {
    // wxCheckBox::SetValue sends no checkbox event, so the handler is called by hand to keep
    // moveFiles and the button text in step.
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
    return dolvanik::EnsureTargetDirectories(targetPath, *this);
}

void CDlgCopy::OnCopy(wxCommandEvent&) {
    // The previous result is cleared first, so the result line stays empty while the transfer
    // runs.
    resultText.clear();
    ShowStrings();
    copiedNames.clear();
    failedNames.clear();
    progress_->SetValue(0);

    // The rows marked now, in the list's order.
    std::vector<const CompareEntry*> rows;
    if (listView != nullptr) {
        wxListCtrl* list = listView->GetListCtrl();
        // Starting from -1, GetNextItem walks the selected rows from top to bottom and returns -1
        // after the last one; rows that have no entry are skipped.
        for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
            if (const CompareEntry* entry = listView->RowEntry(row)) rows.push_back(entry);
        }
    }
    // Without a list view, rows stays empty and the transfer is given nothing to do.
    TransferResult result = RunTransfer(rows, sourceDir, targetDir, moveFiles == 1, *this);
    copiedNames = std::move(result.copiedNames);
    failedNames = std::move(result.failedNames);
    // For example, 3 names copied and 1 failed are formatted into the move or copy result text as
    // 3 and 1.
    resultText = DOLVANIK_FORMAT_ID(moveFiles == 1 ? res::IDS_MOVE_RESULT : res::IDS_COPY_RESULT,
                                    static_cast<int>(copiedNames.size()),
                                    static_cast<int>(failedNames.size()));
    ShowStrings();
}

void CDlgCopy::SetLogWriter(std::function<void(const std::string&)> writer) {
    LogWriter() = std::move(writer);
}

void CDlgCopy::WriteLog(const std::string& text) {
    // Without a writer set, the text is dropped.
    if (LogWriter()) LogWriter()(text);
}

void CDlgCopy::ShowMessage(const std::string& text) {
    wxMessageBox(Shown(text), wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)),
                 wxOK | wxICON_WARNING, this);
}

void CDlgCopy::ShowCurrentName(const std::string& name) {
    currentName_->ChangeValue(Shown(name));
    // Update repaints now, because OnCopy does not return to the event loop until the whole
    // transfer has ended.
    currentName_->Update();
}

void CDlgCopy::SetProgress(int done) {
    // The value is clamped to the range, so a count beyond the marked rows still shows a full
    // gauge.
    progress_->SetValue(std::min(done, progress_->GetRange()));
    progress_->Update();
}

}  // namespace dolvanik
