#include "results/zusammenfassung.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "engine/flag_table.h"
#include "res/icons/pictures.h"
#include "res/string_table.h"
#include "results/readable_colour.h"
#include "rows/flag_counts.h"
#include "ui/dialog_size.h"

namespace dolvanik {
namespace {

const wxColour kEqualColour(0, 128, 0);
const wxColour kUnequalColour(192, 0, 0);
// The largest count the count column keeps room for, whatever the run's counts are.
constexpr const char* kLargestCount = "9999999";

// The bold fonts of the counts and headings: cell heights 20 and 12 against the 13 of the
// dialog's normal font in the dialog's design, scaled to the system's GUI font.
wxFont ScaledBold(const wxFont& base, double factor) {
    wxFont font = base;
    font.SetFractionalPointSize(base.GetFractionalPointSize() * factor);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

int TitleId(CZusammenfassung::RunEnd end) {
    switch (end) {
        case CZusammenfassung::RunEnd::kCancelled:
            return res::IDS_SUMMARY_TITLE_CANCELLED;
        case CZusammenfassung::RunEnd::kCancelledKept:
            return res::IDS_SUMMARY_TITLE_INCOMPLETE;
        case CZusammenfassung::RunEnd::kComplete:
            break;
    }
    return res::IDS_SUMMARY_TITLE;
}

}  // namespace

CZusammenfassung::CZusammenfassung(const std::vector<CompareEntry*>& entries, wxWindow* parent,
                                   RunEnd end)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(res::LoadString(TitleId(end))),
               wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    CreateControls(CountFlags(entries), CountUnreadable(entries), UncheckedLines(entries));
}

wxString CZusammenfassung::CountText(int row) const {
    return row >= 0 && row < 6 ? counts_[row]->GetLabel() : wxString();
}

wxString CZusammenfassung::UnreadableText() const {
    return unreadable_ != nullptr ? unreadable_->GetLabel() : wxString();
}

void CZusammenfassung::CreateControls(const std::array<int, 6>& counts, int unreadable,
                                      const std::vector<std::string>& unchecked) {
    // A table in a frame: the headings, then per flag its icon, its description and its count,
    // the rows parted by lines and the counts by a line from the rest. Gaps in dialog units, as
    // the sizes (see ui/dialog_size.h).
    auto dlu = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    const wxFont normal = GetFont().IsOk() ? GetFont() : *wxNORMAL_FONT;
    const wxFont countFont = ScaledBold(normal, 20.0 / 13.0);
    const wxFont headingFont = ScaledBold(normal, 12.0 / 13.0);
    enum Column { kIcon, kDescription, kDivider, kCount };

    auto* frame = new wxStaticBox(this, wxID_ANY, wxString());
    auto* table = new wxGridBagSizer(0, 0);
    auto heading = [&](int id, const char* text, int width, Column column) {
        auto* control = new wxStaticText(this, id, wxString::FromUTF8(text));
        control->SetFont(headingFont);
        table->Add(AtLeast(control, width, 11), wxGBPosition(0, column), wxDefaultSpan,
                   wxALIGN_CENTER | wxBOTTOM, dlu(0, 1).y);
    };
    heading(kHeadingDescription, "Beschreibung", 68, kDescription);
    heading(kHeadingCount, "Dateianzahl", 48, kCount);

    const auto& flags = FlagsInSummaryOrder();
    int gridRow = 1;  // the next row of the table below the headings
    for (int row = 0; row < 6; ++row) {
        const int line = gridRow++;
        const int cells = gridRow++;
        table->Add(new wxStaticLine(this, wxID_ANY), wxGBPosition(line, kIcon), wxGBSpan(1, 2),
                   wxEXPAND);
        table->Add(new wxStaticLine(this, wxID_ANY), wxGBPosition(line, kCount), wxDefaultSpan,
                   wxEXPAND);
        // The 32 pixel icon, centred in its cell.
        auto* icon = new wxStaticBitmap(this, wxID_ANY, res::FlagBitmap(flags[row].iconId, 32));
        table->Add(AtLeast(icon, 21, 20), wxGBPosition(cells, kIcon), wxDefaultSpan,
                   wxALIGN_CENTER | wxALL, dlu(0, 1).y);
        auto* description =
            new wxStaticText(this, wxID_ANY, wxString::FromUTF8(flags[row].dialogDescription));
        table->Add(AtLeast(description, 179), wxGBPosition(cells, kDescription), wxDefaultSpan,
                   wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, dlu(6, 0).x);

        auto* count = new wxStaticText(this, kCountIds[row], wxString::Format("%d", counts[row]),
                                       wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
        count->SetFont(countFont);
        // Green and red as on a light theme, lightened on a dark one.
        if (row < 3) count->SetForegroundColour(ReadableOn(kEqualColour, GetBackgroundColour()));
        if (row == 3) count->SetForegroundColour(ReadableOn(kUnequalColour, GetBackgroundColour()));
        AtLeast(count, 51, 13);
        wxSize least = count->GetMinSize();
        least.IncTo(count->GetTextExtent(kLargestCount));
        count->SetMinSize(least);
        table->Add(count, wxGBPosition(cells, kCount), wxDefaultSpan,
                   wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, dlu(3, 0).x);
        counts_[row] = count;
        const std::string unreadableLine = UnreadableLine(unreadable);
        if (flags[row].bit == kFlagUnequal && !unreadableLine.empty()) {
            unreadable_ = new wxStaticText(this, kUnreadableId, wxString::FromUTF8(unreadableLine));
            unreadable_->SetForegroundColour(ReadableOn(kUnequalColour, GetBackgroundColour()));
            table->Add(unreadable_, wxGBPosition(gridRow++, kDescription), wxDefaultSpan,
                       wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, dlu(6, 0).x);
        }
    }
    table->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
               wxGBPosition(0, kDivider), wxGBSpan(gridRow, 1), wxEXPAND);
    table->AddGrowableCol(kDescription);

    auto* framed = new wxStaticBoxSizer(frame, wxVERTICAL);
    framed->AddSpacer(dlu(0, 4).y);
    framed->Add(table, wxSizerFlags(1).Expand());
    // What a manifest could not tell, said plainly under the table.
    for (const std::string& line : unchecked) {
        framed->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(line)),
                    wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, dlu(6, 0).x));
    }

    auto* close = new wxButton(this, wxID_OK, wxString::FromUTF8("Schließen"));
    close->SetMinSize(dlu(50, 15));
    close->SetDefault();
    SetEscapeId(wxID_OK);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->AddSpacer(dlu(0, 3).y);
    top->Add(framed, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, dlu(7, 0).x));
    top->Add(close, wxSizerFlags().CentreHorizontal().Border(wxALL, dlu(7, 0).x));
    SetSizerAndFit(top);
    CentreOnParent();
}

}  // namespace dolvanik
