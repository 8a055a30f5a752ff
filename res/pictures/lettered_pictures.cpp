#include "res/pictures/lettered_pictures.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include "res/pictures/lettered_picture_data.h"

namespace dolvanik::res {
namespace {

wxBitmap LoadPicture(const char* name) {
    for (size_t i = 0; i < kLetteredPictureCount; ++i) {
        if (wxString(name) != kLetteredPictures[i].name) continue;
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
            wxImage::AddHandler(new wxPNGHandler);
        }
        wxMemoryInputStream stream(kLetteredPictures[i].bytes, kLetteredPictures[i].size);
        wxImage image(stream, wxBITMAP_TYPE_PNG);
        return image.IsOk() ? wxBitmap(image, 24) : wxBitmap();
    }
    return wxBitmap();
}

}  // namespace

wxBitmap LogoBitmap() {
    return LoadPicture("logo_142");
}

wxBitmap AnimationStrip() {
    return LoadPicture("animation_148");
}

}  // namespace dolvanik::res
