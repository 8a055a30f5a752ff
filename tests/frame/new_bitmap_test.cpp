// The five drawing operations of CNewBitmap, checked pixel by pixel on a memory bitmap.
#include "frame/new_bitmap.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <functional>

#include "frame/logo.h"
#include "res/pictures/lettered_pictures.h"

// Colours in failure messages as their components.
void PrintTo(const wxColour& colour, std::ostream* out) {
    *out << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue())
         << ")";
}

namespace dolvanik {
namespace {

// Every target is filled with this colour first, so a pixel that still holds it afterwards shows
// that the drawing left that spot untouched.
const wxColour kBackground(10, 120, 30);
const wxColour kMagenta(255, 0, 255);

// Reads only the red, green and blue components, so the pixel can be compared with a wxColour
// built from three values.
wxColour PixelOf(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A picture whose every pixel tells where it came from.
wxImage Numbered(int width, int height) {
    // Red carries x modulo 256 and green y modulo 256, while blue carries the higher parts: 16
    // times x/256 plus y/256. For example, pixel (300, 5) gets (44, 5, 16), so a drawn pixel's
    // colour shows which source pixel it came from.
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, x % 256, y % 256, (x / 256) * 16 + y / 256);
    }
    return image;
}

// Draws with `draw` onto a target of `size` filled with the background; returns the result.
wxImage DrawOnto(const wxSize& size, const std::function<void(wxDC&)>& draw) {
    // A 24-bit target has no alpha, so the converted image holds plain RGB values that compare
    // directly with the expected colours.
    wxBitmap target(size.x, size.y, 24);
    {
        // The inner scope ends the memory DC, which releases the bitmap before it is converted to
        // an image.
        wxMemoryDC dc(target);
        dc.SetBackground(wxBrush(kBackground));
        dc.Clear();
        draw(dc);
    }
    return target.ConvertToImage();
}

TEST(NewBitmap, DrawCopiesEveryPixelAndNothingElse) {
    CNewBitmap bitmap{wxBitmap(Numbered(7, 5), 24)};
    // The 7 x 5 picture placed at (3, 4) covers x 3 to 9 and y 4 to 8. For example, target (5, 6)
    // must hold source pixel (2, 2), which is colour (2, 2, 0).
    const wxImage result = DrawOnto(wxSize(20, 12), [&](wxDC& dc) { bitmap.Draw(dc, 3, 4); });
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 3 && x < 10 && y >= 4 && y < 9;
            const wxColour expected = inside ? wxColour(x - 3, y - 4, 0) : kBackground;
            ASSERT_EQ(PixelOf(result, x, y), expected) << x << "," << y;
        }
    }
}

// Only the exact transparent colour is dropped: colours one step away in red or in green must
// still be drawn.
TEST(NewBitmap, TransparentDrawingLeavesExactlyTheTransparentColourOut) {
    // Magenta, two colours next to it, and an ordinary colour.
    wxImage image(4, 1);
    image.SetRGB(0, 0, 255, 0, 255);
    image.SetRGB(1, 0, 254, 0, 255);
    image.SetRGB(2, 0, 255, 1, 255);
    image.SetRGB(3, 0, 0, 0, 200);
    CNewBitmap bitmap{wxBitmap(image, 24)};
    const wxImage result =
        DrawOnto(wxSize(6, 3), [&](wxDC& dc) { bitmap.DrawTransparent(dc, 1, 1, kMagenta); });
    EXPECT_EQ(PixelOf(result, 1, 1), kBackground);
    EXPECT_EQ(PixelOf(result, 2, 1), wxColour(254, 0, 255));
    EXPECT_EQ(PixelOf(result, 3, 1), wxColour(255, 1, 255));
    EXPECT_EQ(PixelOf(result, 4, 1), wxColour(0, 0, 200));
    // The pixels to the left and right of the one-row picture, at x 0 and x 5, stay background.
    EXPECT_EQ(PixelOf(result, 0, 1), kBackground);
    EXPECT_EQ(PixelOf(result, 5, 1), kBackground);
}

// The target is 10 pixels larger than the logo in each direction, and the logo is placed at (5,
// 5), so it fits with a margin.
TEST(NewBitmap, TheLogoStandsOnTheBackgroundWithoutAnyMagenta) {
    const wxImage result = DrawOnto(wxSize(res::kLogoWidth + 10, res::kLogoHeight + 10),
                                    [](wxDC& dc) { PaintLogo(dc, wxPoint(5, 5)); });
    int background = 0, lettering = 0;
    for (int y = 0; y < result.GetHeight(); ++y) {
        for (int x = 0; x < result.GetWidth(); ++x) {
            const wxColour pixel = PixelOf(result, x, y);
            ASSERT_NE(pixel, kMagenta) << x << "," << y;
            (pixel == kBackground ? background : lettering)++;
        }
    }
    // Both the letters and the background around them show.
    EXPECT_GT(lettering, 1000);
    // More than a third of the logo's area shows background through its magenta parts.
    EXPECT_GT(background, res::kLogoWidth * res::kLogoHeight / 3);
}

// Stretching this 2 x 2 picture into a 6 x 4 rectangle turns each source pixel into a 3 x 2 block
// of the same colour, with no mixed colours at the seams.
TEST(NewBitmap, StretchingRepeatsPixelsWithoutBlending) {
    wxImage image(2, 2);
    image.SetRGB(0, 0, 200, 0, 0);
    image.SetRGB(1, 0, 0, 200, 0);
    image.SetRGB(0, 1, 0, 0, 200);
    image.SetRGB(1, 1, 255, 0, 255);
    CNewBitmap bitmap{wxBitmap(image, 24)};
    const wxColour quadrant[2][2] = {{wxColour(200, 0, 0), wxColour(0, 200, 0)},
                                     {wxColour(0, 0, 200), kMagenta}};

    const wxImage plain =
        DrawOnto(wxSize(10, 8), [&](wxDC& dc) { bitmap.DrawStretched(dc, wxRect(1, 1, 6, 4)); });
    const wxImage transparent = DrawOnto(wxSize(10, 8), [&](wxDC& dc) {
        bitmap.DrawStretchedTransparent(dc, wxRect(1, 1, 6, 4), kMagenta);
    });
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
            // Target (5, 3) maps to quadrant[(3-1)/2][(5-1)/3] = quadrant[1][1], which is magenta;
            // the transparent version must leave that spot as background.
            const wxColour expected = inside ? quadrant[(y - 1) / 2][(x - 1) / 3] : kBackground;
            ASSERT_EQ(PixelOf(plain, x, y), expected) << x << "," << y;
            ASSERT_EQ(PixelOf(transparent, x, y), expected == kMagenta ? kBackground : expected)
                << x << "," << y;
        }
    }
}

TEST(NewBitmap, CellsOfAStrip) {
    struct Case {
        wxSize bitmap;
        int index;
        int count;
        wxRect cell;  // in bitmap pixels; empty for no cell
    };
    // On the 100 x 456 strip, 24 cells are 19 rows each, so index -1 is rows 0 to 18 and index -24
    // starts at row 437 = 23 * 19. On the 100 x 100 bitmap, index 2 of 4 is 25 columns wide and
    // starts at column 25. Index 0, indexes past the count, and a count of 0 give an empty cell.
    const Case cases[] = {
        {{100, 456}, -1, 24, {0, 0, 100, 19}},
        {{100, 456}, -24, 24, {0, 437, 100, 19}},
        {{100, 100}, 2, 4, {25, 0, 25, 100}},
        {{100, 100}, 4, 4, {75, 0, 25, 100}},
        {{100, 456}, 0, 24, {}},
        {{100, 456}, -25, 24, {}},
        {{100, 456}, 25, 24, {}},
        {{100, 456}, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " count " << c.count);
        CNewBitmap bitmap{wxBitmap(Numbered(c.bitmap.x, c.bitmap.y), 24)};
        EXPECT_EQ(bitmap.CellRect(c.index, c.count), c.cell);
        const wxImage result = DrawOnto(
            wxSize(110, 120), [&](wxDC& dc) { bitmap.DrawCell(dc, 2, 3, c.index, c.count); });
        for (int y = 0; y < result.GetHeight(); ++y) {
            for (int x = 0; x < result.GetWidth(); ++x) {
                // Maps a target pixel back to the strip pixel it should show, since the cell is
                // drawn at (2, 3).
                const int sx = x - 2 + c.cell.x, sy = y - 3 + c.cell.y;
                // An empty cell means nothing may be drawn.
                const bool inside = !c.cell.IsEmpty() && x >= 2 && y >= 3 && x - 2 < c.cell.width &&
                                    y - 3 < c.cell.height;
                const wxColour expected =
                    inside ? wxColour(sx % 256, sy % 256, (sx / 256) * 16 + sy / 256) : kBackground;
                ASSERT_EQ(PixelOf(result, x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(NewBitmap, WithoutABitmapNothingIsDrawn) {
    // A default-constructed CNewBitmap has no bitmap, and each of the five drawing calls must
    // leave the target untouched.
    CNewBitmap none;
    const wxImage result = DrawOnto(wxSize(8, 8), [&](wxDC& dc) {
        none.Draw(dc, 0, 0);
        none.DrawTransparent(dc, 0, 0, kMagenta);
        none.DrawStretched(dc, wxRect(0, 0, 8, 8));
        none.DrawStretchedTransparent(dc, wxRect(0, 0, 8, 8), kMagenta);
        none.DrawCell(dc, 0, 0, 1, 1);
    });
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelOf(result, x, y), kBackground);
    }
}

TEST(LetteredPictures, HaveTheirSizes) {
    const wxBitmap logo = res::LogoBitmap();
    ASSERT_TRUE(logo.IsOk());
    EXPECT_EQ(logo.GetSize(), wxSize(223, 51));
    const wxBitmap strip = res::AnimationStrip();
    ASSERT_TRUE(strip.IsOk());
    // The strip's 456 rows hold 24 cells of 19 rows each, matching the first strip case in
    // CellsOfAStrip.
    EXPECT_EQ(strip.GetSize(), wxSize(100, 456));
}

}  // namespace
}  // namespace dolvanik
