// The least sizes of a dialog's controls: given in dialog units, so that a dialog keeps its
// proportions with any font, and never smaller than what the control's text needs (a sizer
// takes a control's minimum size over its best size, so the two are merged here).
#pragma once

#include <wx/window.h>

#include <algorithm>

namespace dolvanik {

// At least `width` x `height` dialog units (0 leaves that side to the control) and at least the
// control's best size.
inline wxWindow* AtLeast(wxWindow* control, int width, int height = 0) {
    const wxSize room = control->GetParent()->ConvertDialogToPixels(wxSize(width, height));
    const wxSize best = control->GetBestSize();
    control->SetMinSize(wxSize(std::max(room.x, best.x), std::max(room.y, best.y)));
    return control;
}

// A push button: at least `width` dialog units and its text wide, 14 dialog units high. GTK
// gives up some of the padding around the text at that height, never the text.
inline wxWindow* ButtonSize(wxWindow* button, int width = 50) {
    const wxSize room = button->GetParent()->ConvertDialogToPixels(wxSize(width, 14));
    button->SetMinSize(wxSize(std::max(room.x, button->GetBestSize().x), room.y));
    return button;
}

}  // namespace dolvanik
