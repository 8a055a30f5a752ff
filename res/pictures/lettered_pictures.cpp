/*
 * Gives the logo and the animation strip as bitmaps, read through LoadImage by file name.
 */
#include "res/pictures/lettered_pictures.h"

#include <wx/image.h>

#include "res/icons/pictures.h"

namespace dolvanik::res {
namespace {

wxBitmap LoadPicture(const char* name) {
    wxImage image = LoadImage(name);
    // A picture that is not compiled in gives an empty bitmap; 24 is the bitmap's colour depth.
    return image.IsOk() ? wxBitmap(image, 24) : wxBitmap();
}

}  // namespace

wxBitmap LogoBitmap() {
    return LoadPicture("logo_142");
}

wxBitmap AnimationStrip() {
    return LoadPicture("animation_148");
}

}  // namespace dolvanik::res
