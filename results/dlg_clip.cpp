#include "results/dlg_clip.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

#include "engine/compare_document.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "results/check_boxes.h"
#include "results/dolvanik_view.h"
#include "ui/display_text.h"

namespace dolvanik {
namespace {

using Box = CheckBoxLayout<ClipChoices>;
constexpr Box kBoxes[] = {
    {CDlgClip::kMarked, "Alle markierten Dateien", 15, 17, 183, &ClipChoices::marked},
    {CDlgClip::kInDir1, "Alle Dateien aus Verzeichnis 1 (Quellverzeichnis)", 15, 30, 183,
     &ClipChoices::inDir1},
    {CDlgClip::kInDir2, "Alle Dateien aus Verzeichnis 2 (Zielverzeichnis)", 15, 43, 183,
     &ClipChoices::inDir2},
    {CDlgClip::kWithDirectory, "Dateinamen mit Verzeichnisangaben zur Zwischenablage", 15, 67, 200,
     &ClipChoices::withDirectory},
};

}  // namespace

CDlgClip::CDlgClip(wxWindow* parent, CDolvanikView* view, CompareDocument* document)
    : wxDialog(parent, wxID_ANY, "Kopieren von Dateinamen in die Zwischenablage", wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      view_(view),
      document_(document) {
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };

    auto* copy = new wxButton(this, kToClipboard, "Zwischenablage", at(7, 90));
    copy->SetSize(wxSize(std::max(size(66, 0).x, copy->GetBestSize().x), size(0, 14).y));
    copy->SetDefault();
    auto* close =
        new wxButton(this, wxID_CANCEL, wxString::FromUTF8("Schließen"), at(193, 90), size(50, 14));
    const int widest = CreateCheckBoxes(*this, kBoxes) + 1;
    // The status text fills the room between the two buttons; the right button moves (and the
    // group and the dialog grow) where the longest status text or a check box needs more room.
    const int statusLeft = copy->GetRect().GetRight() + size(6, 0).x;
    status_ = new wxStaticText(this, kStatus, wxString(), wxPoint(statusLeft, at(0, 93).y),
                               wxDefaultSize, wxST_NO_AUTORESIZE);
    int statusWidth = 0;
    for (const std::string& text : {res::LoadString(res::IDS_CLIP_ERROR),
                                    DOLVANIK_FORMAT_ID(res::IDS_CLIP_RESULT, 9999999)}) {
        status_->SetLabel(wxString::FromUTF8(text));
        statusWidth = std::max(statusWidth, status_->GetBestSize().x);
    }
    status_->SetLabel(wxString());
    const int extra = std::max({0, widest + size(7, 0).x - (at(7, 0).x + size(236, 0).x),
                                statusLeft + statusWidth + size(4, 0).x - at(193, 0).x});
    new wxStaticBox(this, wxID_ANY, "Dateiauswahl", at(7, 7), size(236, 52) + wxSize(extra, 0));
    close->Move(at(193, 90) + wxPoint(extra, 0));
    status_->SetSize(wxSize(close->GetPosition().x - size(4, 0).x - statusLeft,
                            std::max(size(0, 8).y, GetCharHeight())));
    SetClientSize(size(250, 111) + wxSize(extra, 0));
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CDlgClip::OnToClipboard, this, kToClipboard);

    // Without a marked row the first choice can take nothing.
    if (view_ == nullptr || view_->CountSelectedRows() == 0) {
        choices.marked = false;
        FindWindow(kMarked)->Disable();
    }
    CentreOnParent();
}

bool CDlgClip::TransferDataToWindow() {
    ChoicesToWindow(*this, kBoxes, choices);
    return true;
}

bool CDlgClip::TransferDataFromWindow() {
    ChoicesFromWindow(*this, kBoxes, choices);
    return true;
}

wxString CDlgClip::StatusText() const {
    return status_->GetLabel();
}

void CDlgClip::OnToClipboard(wxCommandEvent&) {
    TransferDataFromWindow();
    status_->SetLabel(wxString());
    status_->Update();
    if (view_ == nullptr || document_ == nullptr) return;

    std::vector<ClipRow> rows;
    const long count = view_->GetRowCount();
    rows.reserve(static_cast<size_t>(count));
    wxListCtrl* list = view_->GetListCtrl();
    for (long row = 0; row < count; ++row) {
        const bool selected = list->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
        rows.push_back({view_->RowEntry(row), selected});
    }
    const ClipText clip = BuildClipText(rows, choices, document_->runDir1, document_->runDir2);

    std::string status;
    if (clip.text.empty()) {
        status = DOLVANIK_FORMAT_ID(res::IDS_CLIP_RESULT, clip.count);
    } else if (!wxTheClipboard->Open()) {
        status = res::LoadString(res::IDS_CLIP_ERROR);
    } else {
        // The clipboard carries text, so names that are not valid UTF-8 go there as they are
        // shown: each invalid byte as the replacement character.
        lastText_ = DisplayUtf8(clip.text);
        wxTheClipboard->Clear();
        const bool taken =
            wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(lastText_)));
        // Kept available for other programs after the dialog closes (and, where a clipboard
        // manager runs, after the program ends).
        wxTheClipboard->Flush();
        wxTheClipboard->Close();
        status = taken ? DOLVANIK_FORMAT_ID(res::IDS_CLIP_RESULT, clip.count)
                       : res::LoadString(res::IDS_CLIP_ERROR);
    }
    status_->SetLabel(wxString::FromUTF8(status));
    status_->Update();
}

}  // namespace dolvanik
