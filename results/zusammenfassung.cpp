#include "results/zusammenfassung.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

#include "engine/flag_table.h"
#include "res/icons/pictures.h"
#include "results/readable_colour.h"
#include "rows/flag_counts.h"

namespace dolvanik {
namespace {

constexpr int kRowIconY[6] = {27, 50, 73, 96, 119, 142};
constexpr int kRowTextY[6] = {33, 56, 79, 102, 124, 148};
constexpr int kRowCountY[6] = {30, 54, 77, 100, 123, 146};
constexpr int kLineY[6] = {24, 48, 71, 94, 117, 140};

const wxColour kEqualColour(0, 128, 0);
const wxColour kUnequalColour(192, 0, 0);

// The bold fonts of the counts and headings: cell heights 20 and 12 against the 13 of the
// dialog's normal font in the dialog's design, scaled to the system's GUI font.
wxFont ScaledBold(const wxFont& base, double factor) {
    wxFont font = base;
    font.SetFractionalPointSize(base.GetFractionalPointSize() * factor);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

}  // namespace

CZusammenfassung::CZusammenfassung(const std::vector<std::unique_ptr<CompareEntry>>& entries,
                                   wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Zusammenfassung", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      entries_(entries) {
    CreateControls();
    const std::array<int, 6> counts = CountFlags(entries_);
    for (size_t i = 0; i < counts.size(); ++i) {
        counts_[i]->SetLabel(wxString::Format("%d", counts[i]));
    }
}

wxString CZusammenfassung::CountText(int row) const {
    return row >= 0 && row < 6 ? counts_[row]->GetLabel() : wxString();
}

void CZusammenfassung::CreateControls() {
    // Placed from the dialog's layout in dialog units. Where the system's font needs more room
    // than the layout gives, the count column moves right and the dialog grows with it.
    auto dluSize = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    const wxFont normal = GetFont().IsOk() ? GetFont() : *wxNORMAL_FONT;
    const wxFont countFont = ScaledBold(normal, 20.0 / 13.0);
    const wxFont headingFont = ScaledBold(normal, 12.0 / 13.0);
    constexpr int kCountColumn = 223;  // dialog units: everything from here on moves together

    std::array<wxStaticText*, 6> descriptions{};
    int widest = 0;
    for (int row = 0; row < 6; ++row) {
        descriptions[row] = new wxStaticText(
            this, wxID_ANY, wxString::FromUTF8(FlagsInSummaryOrder()[row].dialogDescription));
        widest = std::max(widest, descriptions[row]->GetBestSize().x);
    }
    const int room = dluSize(kCountColumn - 40 - 4, 0).x;
    const int shift = std::max(0, widest - room);
    auto at = [&](int x, int y) {
        wxPoint point = ConvertDialogToPixels(wxPoint(x, y));
        if (x >= kCountColumn) point.x += shift;
        return point;
    };
    auto wide = [&](int x, int y) { return dluSize(x, y) + wxSize(shift, 0); };
    auto centreOn = [](wxWindow* control, int middle) {
        control->Move(control->GetPosition().x, middle - control->GetSize().y / 2);
    };

    const wxSize buttonSize = dluSize(50, 15);
    auto* close =
        new wxButton(this, wxID_OK, wxString::FromUTF8("Schließen"),
                     wxPoint(wide(290, 0).x / 2 - buttonSize.x / 2, at(0, 172).y), buttonSize);
    close->SetDefault();
    SetEscapeId(wxID_OK);

    const auto& flags = FlagsInSummaryOrder();
    for (int row = 0; row < 6; ++row) {
        const wxPoint place = at(12, kRowIconY[row]);
        const wxSize box = dluSize(21, 20);
        new wxStaticBitmap(this, wxID_ANY, res::FlagBitmap(flags[row].iconId, 32),
                           wxPoint(place.x + (box.x - 32) / 2, place.y + (box.y - 32) / 2),
                           wxSize(32, 32));
        descriptions[row]->Move(at(40, kRowTextY[row]));
        centreOn(descriptions[row], at(0, kRowTextY[row]).y + dluSize(0, 8).y / 2);
    }

    auto heading = [&](int id, const char* text, int x, int width) {
        auto* control = new wxStaticText(this, id, wxString::FromUTF8(text), at(x, 12));
        control->SetFont(headingFont);
        control->SetSize(wxSize(std::max(dluSize(width, 0).x, control->GetBestSize().x),
                                std::max(dluSize(0, 11).y, control->GetBestSize().y)));
        centreOn(control, at(0, 12).y + dluSize(0, 11).y / 2);
    };
    heading(kHeadingDescription, "Beschreibung", 93, 68);
    heading(kHeadingCount, "Dateianzahl", 230, 48);

    new wxStaticLine(this, wxID_ANY, at(kCountColumn, 7), dluSize(1, 159), wxLI_VERTICAL);
    for (int y : kLineY) {
        new wxStaticLine(this, wxID_ANY, at(7, y), wide(276, 1), wxLI_HORIZONTAL);
    }
    new wxStaticBox(this, wxID_ANY, wxString(), at(7, 3), wide(276, 162));

    for (int row = 0; row < 6; ++row) {
        auto* count = new wxStaticText(this, kCountIds[row], "0", at(226, kRowCountY[row]),
                                       wxDefaultSize, wxST_NO_AUTORESIZE);
        count->SetFont(countFont);
        // Green and red as on a light theme, lightened on a dark one.
        if (row < 3) count->SetForegroundColour(ReadableOn(kEqualColour, GetBackgroundColour()));
        if (row == 3) count->SetForegroundColour(ReadableOn(kUnequalColour, GetBackgroundColour()));
        count->SetSize(
            wxSize(dluSize(51, 0).x, std::max(dluSize(0, 13).y, count->GetBestSize().y)));
        centreOn(count, at(0, kRowCountY[row]).y + dluSize(0, 13).y / 2);
        counts_[row] = count;
    }

    SetClientSize(wide(290, 194));
    CentreOnParent();
}

}  // namespace dolvanik
