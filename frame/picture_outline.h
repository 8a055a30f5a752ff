// A light outline around a tool bar picture, so that its dark lines read on a dark theme too; on
// a light theme the outline melts into the background.
#pragma once

#include <wx/image.h>

namespace dolvanik {

// Every fully transparent pixel beside (of the eight around it) a pixel that is not fully
// transparent becomes a half-opaque light grey; everything else stays.
wxImage WithOutline(const wxImage& picture);

}  // namespace dolvanik
