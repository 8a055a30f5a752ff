#include "results/dlg_clip.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

#include "engine/compare_request.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "results/check_boxes.h"
#include "results/dolvanik_view.h"
#include "ui/display_text.h"

namespace dolvanik {
namespace {

using Box = CheckBoxLayout<ClipChoices>;
// The file choice (in its group) and the directory option, in their order.
constexpr Box kBoxes[] = {
    {CDlgClip::kMarked, "Alle markierten Dateien", 15, 17, 183, &ClipChoices::marked},
    {CDlgClip::kInDir1, "Alle Dateien aus Verzeichnis 1 (Quellverzeichnis)", 15, 30, 183,
     &ClipChoices::inDir1},
    {CDlgClip::kInDir2, "Alle Dateien aus Verzeichnis 2 (Zielverzeichnis)", 15, 43, 183,
     &ClipChoices::inDir2},
    {CDlgClip::kWithDirectory, "Dateinamen mit Verzeichnisangaben zur Zwischenablage", 15, 67, 200,
     &ClipChoices::withDirectory},
};
constexpr size_t kGroupBoxes = 3;
// The largest count the status text must show in full.
constexpr int kLargestCount = 9999999;

}  // namespace

CDlgClip::CDlgClip(wxWindow* parent, CDolvanikView* view, const CompareResult* result)
    : wxDialog(parent, wxID_ANY, "Kopieren von Dateinamen in die Zwischenablage", wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      view_(view),
      result_(result) {
    // The arrangement of the dialog's layout (250 x 111 dialog units): the group "Dateiauswahl"
    // with three check boxes, the directory option below it, and a bottom row with the button
    // "Zwischenablage", the status text and "Schließen". Sizers give every text the room the
    // system's font needs.
    auto size = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    const int margin = size(7, 0).x;

    auto* group = new wxStaticBox(this, wxID_ANY, "Dateiauswahl");
    auto* groupSizer = new wxStaticBoxSizer(group, wxVERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        const Box& layout = kBoxes[i];
        auto* box = new wxCheckBox(this, layout.id, wxString::FromUTF8(layout.text));
        box->SetMinSize(wxSize(std::max(size(layout.width, 0).x, box->GetBestSize().x), -1));
        if (i < kGroupBoxes) {
            groupSizer->AddSpacer(size(0, 3).y);
            groupSizer->Add(box, 0, wxLEFT | wxRIGHT, size(4, 0).x);
        } else {
            top->Add(groupSizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin);
            top->AddSpacer(size(0, 8).y);
            // Below the group, in line with the check boxes inside it.
            top->Add(box, 0, wxLEFT | wxRIGHT, margin + size(8, 0).x);
        }
    }
    groupSizer->AddSpacer(size(0, 4).y);

    auto* copy = new wxButton(this, kToClipboard, "Zwischenablage");
    copy->SetMinSize(wxSize(std::max(size(66, 0).x, copy->GetBestSize().x), size(0, 14).y));
    copy->SetDefault();
    auto* close = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("Schließen"));
    close->SetMinSize(wxSize(std::max(size(50, 0).x, close->GetBestSize().x), size(0, 14).y));
    // The status text keeps the room of the longest text it shows.
    status_ = new wxStaticText(this, kStatus, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE);
    wxSize statusSize(0, 0);
    for (const std::string& text : {res::LoadString(res::IDS_CLIP_ERROR),
                                    DOLVANIK_FORMAT_ID(res::IDS_CLIP_RESULT, kLargestCount)}) {
        statusSize.IncTo(status_->GetTextExtent(wxString::FromUTF8(text)));
    }
    status_->SetMinSize(statusSize + wxSize(size(2, 0).x, 0));
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(copy, 0, wxALIGN_CENTER_VERTICAL);
    bottom->Add(status_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, size(6, 0).x);
    bottom->Add(close, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(bottom, 0, wxEXPAND | wxALL, margin);
    SetSizerAndFit(top);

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
    if (view_ == nullptr || result_ == nullptr) return;

    std::vector<ClipRow> rows;
    const long count = view_->GetRowCount();
    rows.reserve(static_cast<size_t>(count));
    wxListCtrl* list = view_->GetListCtrl();
    for (long row = 0; row < count; ++row) {
        const bool selected = list->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
        rows.push_back({view_->RowEntry(row), selected});
    }
    const ClipText clip = BuildClipText(rows, choices, result_->runDir1, result_->runDir2);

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
