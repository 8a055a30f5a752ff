#include "frame/new_bitmap.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace dolvanik {
namespace {

// Copies `source` (a part of `bitmap` in bitmap pixels) to (x, y) of the target, opaque.
void CopyPart(wxDC& dc, const wxBitmap& bitmap, const wxRect& source, int x, int y) {
    wxMemoryDC memory;
    memory.SelectObjectAsSource(bitmap);
    memory.SetMapMode(dc.GetMapMode());
    dc.Blit(x, y, dc.DeviceToLogicalXRel(source.width), dc.DeviceToLogicalYRel(source.height),
            &memory, source.x, source.y);
    memory.SelectObject(wxNullBitmap);
}

// `image` with every pixel of exactly `colour` masked out, drawn at (x, y).
void DrawMasked(wxDC& dc, wxImage image, int x, int y, const wxColour& colour) {
    if (image.HasAlpha()) image.ClearAlpha();
    image.SetMaskColour(colour.Red(), colour.Green(), colour.Blue());
    dc.DrawBitmap(wxBitmap(image), x, y, true);
}

// The bitmap scaled to `size`, each target pixel taking the source pixel under its centre, so
// that enlarging by a whole factor repeats every pixel equally often and no colour is mixed.
// Not wxImage::Scale with wxIMAGE_QUALITY_NEAREST: it steps through the source by a truncated
// 16.16 fraction from the left edge, so that three times two pixels become four and two.
wxImage Stretched(const wxBitmap& bitmap, const wxSize& size) {
    const wxImage source = bitmap.ConvertToImage();
    const int sourceWidth = source.GetWidth(), sourceHeight = source.GetHeight();
    wxImage target(size.x, size.y, false);
    const unsigned char* from = source.GetData();
    unsigned char* to = target.GetData();
    for (int y = 0; y < size.y; ++y) {
        const int sy = int((2 * int64_t(y) + 1) * sourceHeight / (2 * int64_t(size.y)));
        for (int x = 0; x < size.x; ++x) {
            const int sx = int((2 * int64_t(x) + 1) * sourceWidth / (2 * int64_t(size.x)));
            const unsigned char* pixel = from + 3 * (int64_t(sy) * sourceWidth + sx);
            std::copy(pixel, pixel + 3, to + 3 * (int64_t(y) * size.x + x));
        }
    }
    return target;
}

}  // namespace

void CNewBitmap::Draw(wxDC& dc, int x, int y) {
    if (!IsOk()) return;
    CopyPart(dc, *this, wxRect(0, 0, GetWidth(), GetHeight()), x, y);
}

void CNewBitmap::DrawTransparent(wxDC& dc, int x, int y, const wxColour& transparentColour) {
    if (!IsOk()) return;
    DrawMasked(dc, ConvertToImage(), x, y, transparentColour);
}

void CNewBitmap::DrawStretched(wxDC& dc, const wxRect& rect) {
    if (!IsOk() || rect.width <= 0 || rect.height <= 0) return;
    const wxSize size(dc.LogicalToDeviceXRel(rect.width), dc.LogicalToDeviceYRel(rect.height));
    dc.DrawBitmap(wxBitmap(Stretched(*this, size)), rect.x, rect.y, false);
}

void CNewBitmap::DrawStretchedTransparent(wxDC& dc, const wxRect& rect,
                                          const wxColour& transparentColour) {
    if (!IsOk() || rect.width <= 0 || rect.height <= 0) return;
    const wxSize size(dc.LogicalToDeviceXRel(rect.width), dc.LogicalToDeviceYRel(rect.height));
    DrawMasked(dc, Stretched(*this, size), rect.x, rect.y, transparentColour);
}

wxRect CNewBitmap::CellRect(int index, int count) const {
    if (!IsOk() || count <= 0 || index == 0 || std::abs(index) > count) return wxRect();
    if (index > 0) {
        const int width = GetWidth() / count;
        return wxRect((index - 1) * width, 0, width, GetHeight());
    }
    const int height = GetHeight() / count;
    return wxRect(0, (-index - 1) * height, GetWidth(), height);
}

void CNewBitmap::DrawCell(wxDC& dc, int x, int y, int index, int count) {
    const wxRect cell = CellRect(index, count);
    if (cell.IsEmpty()) return;
    CopyPart(dc, *this, cell, x, y);
}

}  // namespace dolvanik
