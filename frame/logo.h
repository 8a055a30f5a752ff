// The logo (bitmap 142) as the About box and the directory bar show it: at natural size, its
// magenta background drawn transparent so that it stands on the window's own background.
#pragma once

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

namespace dolvanik {

// The logo's background colour, which is never drawn.
inline const wxColour kLogoTransparentColour(255, 0, 255);

// Loads the logo anew and draws it with its top-left corner at `topLeft`.
void PaintLogo(wxDC& dc, const wxPoint& topLeft);

}  // namespace dolvanik
