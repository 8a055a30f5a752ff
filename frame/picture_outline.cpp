/*
 * Builds the outline by testing each transparent pixel against its eight neighbours in the
 * unchanged copy `source` and writing only into `result`, so outline pixels already set never
 * count as opaque for their neighbours.
 */
#include "frame/picture_outline.h"

namespace dolvanik {
namespace {

constexpr unsigned char kOutlineGrey = 235;
constexpr unsigned char kOutlineAlpha = 150;

}  // namespace

wxImage WithOutline(const wxImage& picture) {
    if (!picture.IsOk()) return picture;
    wxImage source = picture.Copy();
    if (!source.HasAlpha()) source.InitAlpha();  // a mask colour becomes transparency
    wxImage result = source.Copy();
    const int width = source.GetWidth(), height = source.GetHeight();
    auto opaque = [&](int x, int y) {
        // Neighbours outside the image count as transparent, so the test never reads past an edge.
        return x >= 0 && y >= 0 && x < width && y < height && source.GetAlpha(x, y) != 0;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (opaque(x, y)) continue;
            bool beside = false;
            for (int dy = -1; dy <= 1 && !beside; ++dy) {
                for (int dx = -1; dx <= 1 && !beside; ++dx) beside = opaque(x + dx, y + dy);
            }
            if (!beside) continue;
            result.SetRGB(x, y, kOutlineGrey, kOutlineGrey, kOutlineGrey);
            result.SetAlpha(x, y, kOutlineAlpha);
        }
    }
    return result;
}

}  // namespace dolvanik
