/*
 * Turns PNG files compiled into the program into wx images and bitmaps, found by file name.
 * LoadImage alone searches kPictures and decodes; the other functions build a name from their
 * arguments and pass it to LoadImage.
 */
#include "res/icons/pictures.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <cstring>

#include "res/icons/picture_data.h"

namespace dolvanik::res {

wxImage LoadImage(const wxString& name) {
    for (size_t i = 0; i < kPictureCount; ++i) {
        if (name == kPictures[i].name) {
            // Registers the PNG decoder the first time a picture is found, checking first so the
            // handler is not added twice.
            if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
                wxImage::AddHandler(new wxPNGHandler);
            }
            wxMemoryInputStream stream(kPictures[i].bytes, kPictures[i].size);
            return wxImage(stream, wxBITMAP_TYPE_PNG);
        }
    }
    return wxImage();
}

wxBitmap FlagBitmap(int iconId, int size) {
    // Other ids or sizes give an empty bitmap without any search; id 137 at size 14 looks up
    // "flag_137_14".
    if (iconId < 135 || iconId > 141 || (size != 14 && size != 32)) return wxBitmap();
    wxImage image = LoadImage(wxString::Format("flag_%d_%d", iconId, size));
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxIconBundle AppIcons() {
    wxIconBundle bundle;
    for (int size : {16, 32, 48}) {
        wxImage image = LoadImage(wxString::Format("app_128_%d", size));
        if (!image.IsOk()) continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        bundle.AddIcon(icon);
    }
    return bundle;
}

wxBitmap ToolBarPicture(int index) {
    // Loaded and decoded once, on the first call, and kept even when invalid; index 3 cuts the 16
    // x 16 square at x 48.
    static const wxImage strip = LoadImage("toolbar_128");
    if (!strip.IsOk() || index < 0 || index >= kToolBarPictureCount) return wxBitmap();
    return wxBitmap(strip.GetSubImage(wxRect(index * 16, 0, 16, 16)));
}

}  // namespace dolvanik::res
