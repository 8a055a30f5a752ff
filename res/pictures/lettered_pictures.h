// The program's two lettered pictures as wx bitmaps, drawn by make_pictures.py beside this file.
#pragma once

#include <wx/bitmap.h>

namespace dolvanik::res {

// Bitmap 142, the logo: 223 x 51, lettering on pure magenta (255, 0, 255), which is drawn
// transparent.
wxBitmap LogoBitmap();
inline constexpr int kLogoWidth = 223;
inline constexpr int kLogoHeight = 51;

// Bitmap 148, the animation: 24 pictures of 100 x 19 stacked from top to bottom (100 x 456).
wxBitmap AnimationStrip();
inline constexpr int kAnimationPictureCount = 24;
inline constexpr int kAnimationWidth = 100;
inline constexpr int kAnimationPictureHeight = 19;

}  // namespace dolvanik::res
