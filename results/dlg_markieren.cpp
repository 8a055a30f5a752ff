#include "results/dlg_markieren.h"

#include <wx/button.h>
#include <wx/statbox.h>

#include <algorithm>

#include "results/check_boxes.h"

namespace dolvanik {
namespace {

// Template order, positions in dialog units.
using Box = CheckBoxLayout<MarkChoices>;
constexpr Box kBoxes[] = {
    {CDlgMarkieren::kUnequal, "Dateien sind ungleich ( Kennzeichen <>)", 14, 18, 251,
     &MarkChoices::unequal},
    {CDlgMarkieren::kOnlyInSource, "Datei ist nur im Quellverzeichnis vorhanden (Kennzeichen  1)",
     14, 31, 251, &MarkChoices::onlyInSource},
    {CDlgMarkieren::kSourceNewer,
     "Dateien sind gleich, Datei im Quellverzeichnis ist neuer (Kennzeichen 2<1D) ", 14, 44, 251,
     &MarkChoices::sourceNewer},
    {CDlgMarkieren::kSourceOlder,
     "Dateien sind gleich, Datei im Quellverzeichnis ist älter (Kennzeichen 1<2D) ", 14, 57, 251,
     &MarkChoices::sourceOlder},
    {CDlgMarkieren::kMarkedToTop, "Markierte Datensätze an den Anfang der Liste stellen", 14, 95,
     211, &MarkChoices::markedToTop},
    {CDlgMarkieren::kClearFirst, "Vorher alle Markierungen entfernen", 14, 79, 211,
     &MarkChoices::clearFirst},
};

}  // namespace

CDlgMarkieren::CDlgMarkieren(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Markieren von Datensätzen"), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };

    // Buttons as wide as their text needs, the right one keeping its right edge.
    auto button = [&](int id, const char* text) {
        auto* control = new wxButton(this, id, text);
        control->SetSize(wxSize(std::max(size(50, 0).x, control->GetBestSize().x), size(0, 14).y));
        return control;
    };
    auto* ok = button(wxID_OK, "OK");
    ok->Move(at(7, 116));
    ok->SetDefault();
    auto* cancel = button(wxID_CANCEL, "Abbrechen");
    const wxPoint cancelAt = at(219 + 50, 116) - wxPoint(cancel->GetSize().x, 0);
    auto* group = new wxStaticBox(this, wxID_ANY,
                                  wxString::FromUTF8("Datensätze mit diesen Kennzeichen werden "
                                                     "markiert"),
                                  at(7, 7), size(262, 64));
    // Check boxes as wide as their text needs where the system's font needs more than the
    // layout gives; the group, the dialog and the right button grow with them.
    const int widest = CreateCheckBoxes(*this, kBoxes);
    const int extra = std::max(0, widest + 1 + size(4, 0).x - (at(7, 0).x + size(262, 0).x));
    group->SetSize(size(262, 64) + wxSize(extra, 0));
    cancel->Move(cancelAt + wxPoint(extra, 0));
    SetClientSize(size(276, 137) + wxSize(extra, 0));
    SetEscapeId(wxID_CANCEL);
    CentreOnParent();
}

bool CDlgMarkieren::TransferDataToWindow() {
    ChoicesToWindow(*this, kBoxes, choices);
    return true;
}

bool CDlgMarkieren::TransferDataFromWindow() {
    ChoicesFromWindow(*this, kBoxes, choices);
    return true;
}

}  // namespace dolvanik
