#include "results/dlg_markieren.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbox.h>

#include <algorithm>

namespace dolvanik {
namespace {

struct BoxLayout {
    int id;
    const char* text;
    int y;
    int width;
};

// Template order, positions in dialog units.
constexpr BoxLayout kBoxes[] = {
    {CDlgMarkieren::kUnequal, "Dateien sind ungleich ( Kennzeichen <>)", 18, 251},
    {CDlgMarkieren::kOnlyInSource, "Datei ist nur im Quellverzeichnis vorhanden (Kennzeichen  1)",
     31, 251},
    {CDlgMarkieren::kSourceNewer,
     "Dateien sind gleich, Datei im Quellverzeichnis ist neuer (Kennzeichen 2<1D) ", 44, 251},
    {CDlgMarkieren::kSourceOlder,
     "Dateien sind gleich, Datei im Quellverzeichnis ist älter (Kennzeichen 1<2D) ", 57, 251},
    {CDlgMarkieren::kMarkedToTop, "Markierte Datensätze an den Anfang der Liste stellen", 95, 211},
    {CDlgMarkieren::kClearFirst, "Vorher alle Markierungen entfernen", 79, 211},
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
    int widest = 0;
    for (const BoxLayout& layout : kBoxes) {
        auto* box =
            new wxCheckBox(this, layout.id, wxString::FromUTF8(layout.text), at(14, layout.y));
        const int width = std::max(size(layout.width, 0).x, box->GetBestSize().x);
        box->SetSize(wxSize(width, std::max(size(0, 10).y, box->GetBestSize().y)));
        widest = std::max(widest, at(14, 0).x + width);
    }
    const int extra = std::max(0, widest + size(4, 0).x - (at(7, 0).x + size(262, 0).x));
    group->SetSize(size(262, 64) + wxSize(extra, 0));
    cancel->Move(cancelAt + wxPoint(extra, 0));
    SetClientSize(size(276, 137) + wxSize(extra, 0));
    SetEscapeId(wxID_CANCEL);
    CentreOnParent();
}

wxCheckBox* CDlgMarkieren::Box(int id) const {
    return static_cast<wxCheckBox*>(FindWindow(id));
}

bool CDlgMarkieren::TransferDataToWindow() {
    Box(kUnequal)->SetValue(choices.unequal);
    Box(kOnlyInSource)->SetValue(choices.onlyInSource);
    Box(kSourceNewer)->SetValue(choices.sourceNewer);
    Box(kSourceOlder)->SetValue(choices.sourceOlder);
    Box(kMarkedToTop)->SetValue(choices.markedToTop);
    Box(kClearFirst)->SetValue(choices.clearFirst);
    return true;
}

bool CDlgMarkieren::TransferDataFromWindow() {
    choices.unequal = Box(kUnequal)->GetValue();
    choices.onlyInSource = Box(kOnlyInSource)->GetValue();
    choices.sourceNewer = Box(kSourceNewer)->GetValue();
    choices.sourceOlder = Box(kSourceOlder)->GetValue();
    choices.markedToTop = Box(kMarkedToTop)->GetValue();
    choices.clearFirst = Box(kClearFirst)->GetValue();
    return true;
}

}  // namespace dolvanik
