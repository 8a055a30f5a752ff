#include "results/dlg_clip.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>
#include <cstring>

#include "res/format_text.h"
#include "res/string_table.h"
#include "ui/dialog_size.h"
#include "ui/display_text.h"
#include "ui/work_beside_window.h"

namespace dolvanik {
namespace {

// The largest count the status text must show in full.
constexpr int kLargestCount = 9999999;

// The clipboard's text, kept as the UTF-8 bytes it is made of and handed out as they are for the
// Unicode text format: a wxString of a million names would take four bytes a character and be
// converted back for every request. Other formats get what a text object of the whole text
// gives.
class Utf8TextObject : public wxTextDataObject {
  public:
    explicit Utf8TextObject(std::string utf8) : utf8_(std::move(utf8)) {}

    size_t GetDataSize(const wxDataFormat& format) const override {
        if (format == wxDF_UNICODETEXT) return utf8_.size();
        return Whole().GetDataSize(format);
    }
    bool GetDataHere(const wxDataFormat& format, void* buffer) const override {
        if (format != wxDF_UNICODETEXT) return Whole().GetDataHere(format, buffer);
        if (buffer == nullptr) return false;
        std::memcpy(buffer, utf8_.data(), utf8_.size());
        return true;
    }
    size_t GetTextLength() const override { return GetText().length() + 1; }
    wxString GetText() const override { return wxString::FromUTF8(utf8_); }

  private:
    wxTextDataObject Whole() const { return wxTextDataObject(GetText()); }

    std::string utf8_;
};

}  // namespace

CDlgClip::CDlgClip(wxWindow* parent, std::vector<ClipRow> rows, std::string runDir1,
                   std::string runDir2)
    : wxDialog(parent, wxID_ANY, "Kopieren von Dateinamen in die Zwischenablage", wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      rows_(std::move(rows)),
      runDir1_(std::move(runDir1)),
      runDir2_(std::move(runDir2)) {
    // The group "Dateiauswahl" with three check boxes, the directory option below it, and a
    // bottom row with the button "Zwischenablage", the status text and "Schließen". Gaps in
    // dialog units, as the sizes (see ui/dialog_size.h).
    auto dlu = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    auto box = [&](int id, const char* text, bool* choice, int width) {
        auto* control = new wxCheckBox(this, id, wxString::FromUTF8(text), wxDefaultPosition,
                                       wxDefaultSize, 0, wxGenericValidator(choice));
        AtLeast(control, width);
        return control;
    };
    wxCheckBox* files[] = {
        box(kMarked, "Alle markierten Dateien", &choices.marked, 183),
        box(kInDir1, "Alle Dateien aus Verzeichnis 1 (Quellverzeichnis)", &choices.inDir1, 183),
        box(kInDir2, "Alle Dateien aus Verzeichnis 2 (Zielverzeichnis)", &choices.inDir2, 183),
    };
    wxCheckBox* withDirectory =
        box(kWithDirectory, "Dateinamen mit Verzeichnisangaben zur Zwischenablage",
            &choices.withDirectory, 200);
    auto* copy = new wxButton(this, kToClipboard, "Zwischenablage");
    ButtonSize(copy, 66);
    copy->SetDefault();
    // The status text keeps the room of the longest text it shows.
    status_ = new wxStaticText(this, kStatus, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE);
    wxSize statusSize(0, 0);
    for (const std::string& text :
         {res::LoadString(res::IDS_CLIP_ERROR), res::Format<res::IDS_CLIP_RESULT>(kLargestCount)}) {
        statusSize.IncTo(status_->GetTextExtent(wxString::FromUTF8(text)));
    }
    status_->SetMinSize(statusSize + wxSize(dlu(2, 0).x, 0));
    auto* close = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("Schließen"));
    ButtonSize(close);

    const int margin = dlu(7, 0).x;
    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Dateiauswahl"), wxVERTICAL);
    for (wxCheckBox* file : files) {
        group->AddSpacer(dlu(0, 3).y);
        group->Add(file, wxSizerFlags().Border(wxLEFT | wxRIGHT, dlu(4, 0).x));
    }
    group->AddSpacer(dlu(0, 4).y);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(copy, wxSizerFlags().CentreVertical());
    bottom->Add(status_, wxSizerFlags(1).CentreVertical().Border(wxLEFT | wxRIGHT, dlu(6, 0).x));
    bottom->Add(close, wxSizerFlags().CentreVertical());

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(group, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, margin));
    top->AddSpacer(dlu(0, 8).y);
    // Below the group, in line with the check boxes inside it.
    top->Add(withDirectory, wxSizerFlags().Border(wxLEFT | wxRIGHT, margin + dlu(8, 0).x));
    top->Add(bottom, wxSizerFlags().Expand().Border(wxALL, margin));
    SetSizerAndFit(top);

    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CDlgClip::OnToClipboard, this, kToClipboard);

    // Without a marked row the first choice can take nothing.
    if (std::none_of(rows_.begin(), rows_.end(), [](const ClipRow& row) { return row.selected; })) {
        choices.marked = false;
        FindWindow(kMarked)->Disable();
    }
    CentreOnParent();
}

void CDlgClip::OnToClipboard(wxCommandEvent&) {
    TransferDataFromWindow();
    status_->SetLabel(wxString());
    status_->Update();

    // A million names take a while to put together: beside the window, which stays painted.
    ClipText clip;
    std::string shown;
    RunBesideWindow([&] {
        clip = BuildClipText(rows_, choices, runDir1_, runDir2_);
        shown = DisplayUtf8(clip.text);
    });

    std::string status;
    if (clip.text.empty()) {
        status = res::Format<res::IDS_CLIP_RESULT>(clip.count);
    } else if (!wxTheClipboard->Open()) {
        status = res::LoadString(res::IDS_CLIP_ERROR);
    } else {
        // The clipboard carries text, so names that are not valid UTF-8 go there as they are
        // shown: each invalid byte as the replacement character.
        wxTheClipboard->Clear();
        const bool taken = wxTheClipboard->SetData(new Utf8TextObject(std::move(shown)));
        // Kept available for other programs after the dialog closes (and, where a clipboard
        // manager runs, after the program ends).
        wxTheClipboard->Flush();
        wxTheClipboard->Close();
        status = taken ? res::Format<res::IDS_CLIP_RESULT>(clip.count)
                       : res::LoadString(res::IDS_CLIP_ERROR);
    }
    status_->SetLabel(wxString::FromUTF8(status));
    status_->Update();
}

}  // namespace dolvanik
