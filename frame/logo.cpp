/*
 * Each call wraps the logo resource in a CNewBitmap and draws it, skipping kLogoTransparentColour
 * pixels.
 */
#include "frame/logo.h"

#include "frame/new_bitmap.h"
#include "res/pictures/lettered_pictures.h"

namespace dolvanik {

void PaintLogo(wxDC& dc, const wxPoint& topLeft) {
    CNewBitmap logo(res::LogoBitmap());
    logo.DrawTransparent(dc, topLeft.x, topLeft.y, kLogoTransparentColour);
}

}  // namespace dolvanik
