// A bitmap that draws itself onto a device context: plainly, with one colour transparent,
// stretched, stretched with one colour transparent, or one cell of a strip of equal cells.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

namespace dolvanik {

class CNewBitmap : public wxBitmap {
  public:
    CNewBitmap() = default;
    explicit CNewBitmap(const wxBitmap& bitmap) : wxBitmap(bitmap) {}
    virtual ~CNewBitmap() = default;

    // Each operation draws nothing when no bitmap is attached. Coordinates are the target's
    // logical ones; the bitmap is taken at its natural size in device pixels.

    // The whole bitmap with its top-left corner at (x, y).
    virtual void Draw(wxDC& dc, int x, int y);
    // The same, except that every pixel of exactly `transparentColour` leaves the target's
    // previous content in place.
    virtual void DrawTransparent(wxDC& dc, int x, int y, const wxColour& transparentColour);
    // The whole bitmap scaled onto `rect`, each target pixel taking the colour of one source
    // pixel (no blending, so a transparent colour survives the scaling exactly).
    virtual void DrawStretched(wxDC& dc, const wxRect& rect);
    virtual void DrawStretchedTransparent(wxDC& dc, const wxRect& rect,
                                          const wxColour& transparentColour);
    // One cell of a strip of `count` equal cells at (x, y): `index` 1 ... count counts cells
    // side by side from the left, -1 ... -count cells stacked from the top. Index 0, or one
    // beyond the strip, selects no cell and draws nothing.
    virtual void DrawCell(wxDC& dc, int x, int y, int index, int count);

    // The part of the bitmap that DrawCell copies, in bitmap pixels; empty for no cell.
    wxRect CellRect(int index, int count) const;
};

}  // namespace dolvanik
