// Text colours that stay readable on the theme's background, light or dark.
#pragma once

#include <wx/colour.h>

namespace dolvanik {

// The contrast ratio of two colours (1 to 21) by their relative luminance.
double ContrastRatio(const wxColour& a, const wxColour& b);

// `wanted` where it reaches a contrast of 4.5:1 on `background`; otherwise `wanted` moved toward
// white on a dark background (toward black on a light one) just far enough to reach it, so that
// its hue stays recognisable.
wxColour ReadableOn(const wxColour& wanted, const wxColour& background);

}  // namespace dolvanik
