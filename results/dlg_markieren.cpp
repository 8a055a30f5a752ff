/*
 * Builds the marking dialog: six check boxes, four of them for the flags inside a titled group and
 * two below it, with OK and Cancel at the bottom. Each box holds one bool of `choices` through a
 * validator, so wx copies the values into the boxes when the dialog is shown and back only when OK
 * closes it.
 */
#include "results/dlg_markieren.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

#include "ui/dialog_size.h"

namespace dolvanik {

CDlgMarkieren::CDlgMarkieren(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Markieren von Datensätzen"), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    // Gaps in dialog units, as the sizes (see ui/dialog_size.h).
    auto dlu = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    // Makes a check box bound to `choice`, at least 211 wide in the dialog units the sizes use;
    // `choice` points into the member `choices`, so it lives as long as the dialog.
    auto box = [&](int id, const char* text, bool* choice) {
        auto* control = new wxCheckBox(this, id, wxString::FromUTF8(text), wxDefaultPosition,
                                       wxDefaultSize, 0, wxGenericValidator(choice));
        AtLeast(control, 211);
        return control;
    };
    // Created in the tab order; the sizers place them.
    wxCheckBox* flags[] = {
        box(kUnequal, "Dateien sind ungleich ( Kennzeichen <>)", &choices.unequal),
        box(kOnlyInSource, "Datei ist nur im Quellverzeichnis vorhanden (Kennzeichen  1)",
            &choices.onlyInSource),
        box(kSourceNewer,
            "Dateien sind gleich, Datei im Quellverzeichnis ist neuer (Kennzeichen 2<1D) ",
            &choices.sourceNewer),
        box(kSourceOlder,
            "Dateien sind gleich, Datei im Quellverzeichnis ist älter (Kennzeichen 1<2D) ",
            &choices.sourceOlder),
    };
    wxCheckBox* markedToTop = box(
        kMarkedToTop, "Markierte Datensätze an den Anfang der Liste stellen", &choices.markedToTop);
    wxCheckBox* clearFirst =
        box(kClearFirst, "Vorher alle Markierungen entfernen", &choices.clearFirst);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Abbrechen");
    ButtonSize(ok);
    ButtonSize(cancel);
    ok->SetDefault();

    const int margin = dlu(7, 0).x;
    auto* group = new wxStaticBoxSizer(
        new wxStaticBox(this, wxID_ANY,
                        wxString::FromUTF8("Datensätze mit diesen Kennzeichen werden markiert")),
        wxVERTICAL);
    // At least 262 dialog units wide, so the group is wider than its 211-unit boxes plus their
    // 4-unit borders.
    group->SetMinSize(dlu(262, 0));
    // A spacer before each flag box and one after the last puts 3 dialog units between the boxes
    // and at the group's top and bottom.
    for (wxCheckBox* flag : flags) {
        group->AddSpacer(dlu(0, 3).y);
        group->Add(flag, wxSizerFlags().Border(wxLEFT | wxRIGHT, dlu(4, 0).x));
    }
    group->AddSpacer(dlu(0, 3).y);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok);
    // The stretch spacer keeps OK at the left edge and pushes Cancel to the right edge.
    buttons->AddStretchSpacer();
    buttons->Add(cancel);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(group, wxSizerFlags().Expand().Border(wxALL, margin));
    top->AddSpacer(dlu(0, 1).y);
    // Indented twice the margin, 14 dialog units.
    top->Add(clearFirst, wxSizerFlags().Border(wxLEFT | wxRIGHT, margin * 2));
    top->AddSpacer(dlu(0, 6).y);
    top->Add(markedToTop, wxSizerFlags().Border(wxLEFT | wxRIGHT, margin * 2));
    top->AddSpacer(dlu(0, 4).y);
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, margin));
    SetSizerAndFit(top);
    // Escape acts as Cancel, so `choices` keeps the values it had before.
    SetEscapeId(wxID_CANCEL);
    CentreOnParent();
}

}  // namespace dolvanik
