// The program's pictures as wx bitmaps: the flag icons, the application icon and the tool bar's
// pictures, drawn by make_icons.py beside this file.
#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

namespace dolvanik::res {

// The icon of a flag (resources 135 to 140), or the mark of a pair whose content could not be
// read (141), at 14 or 32 pixels; an empty bitmap for other ids.
wxBitmap FlagBitmap(int iconId, int size);

// The application icon (128) at every size it is drawn in.
wxIconBundle AppIcons();

// A picture compiled into the program, by its file name without ".png" (from res/icons or
// res/pictures); an invalid image when there is none by that name.
wxImage LoadImage(const wxString& name);

// Picture `index` (0 to 13) of the tool bar strip, 16 x 16.
wxBitmap ToolBarPicture(int index);
inline constexpr int kToolBarPictureCount = 14;

}  // namespace dolvanik::res
