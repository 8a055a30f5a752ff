// What stays readable on light and dark themes: the colours of the summary's counts and the
// outlined tool bar pictures.
#include "results/readable_colour.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <memory>
#include <vector>

#include "frame/main_frame.h"
#include "frame/picture_outline.h"
#include "results/zusammenfassung.h"
#include "ui/command_ids.h"
#include "window_fixture.h"

namespace dolvanik::test {
namespace {

// ReadableOn must lift both count colours to a contrast ratio of at least 4.5 on each of four
// backgrounds while keeping each colour's strongest channel.
TEST(ReadableColourTest, CountColoursReachFourAndAHalfToOneAndKeepTheirHue) {
    const wxColour light(246, 245, 244), dark(53, 53, 53), black(0, 0, 0), white(255, 255, 255);
    const wxColour green(0, 128, 0), red(192, 0, 0);
    EXPECT_NEAR(ContrastRatio(black, white), 21.0, 0.01);
    // This precondition makes the dark case meaningful: the unchanged green fails there, so
    // ReadableOn has to change it.
    EXPECT_LT(ContrastRatio(green, dark), 4.5);  // as the summary drew it on a dark theme
    for (const wxColour& background : {light, dark, black, white}) {
        SCOPED_TRACE(background.GetAsString().utf8_str());
        const wxColour readableGreen = ReadableOn(green, background);
        const wxColour readableRed = ReadableOn(red, background);
        EXPECT_GE(ContrastRatio(readableGreen, background), 4.5);
        EXPECT_GE(ContrastRatio(readableRed, background), 4.5);
        // A hue counts as kept when its main channel stays above the other two, so a green may
        // lighten but must not drift towards grey or another hue.
        EXPECT_GT(readableGreen.Green(), readableGreen.Red());
        EXPECT_GT(readableGreen.Green(), readableGreen.Blue());
        EXPECT_GT(readableRed.Red(), readableRed.Green());
        EXPECT_GT(readableRed.Red(), readableRed.Blue());
    }
    // A light background keeps the colours as they are.
    EXPECT_EQ(ReadableOn(green, light), green);
    EXPECT_EQ(ReadableOn(red, light), red);
}

class SummaryColourTest : public WindowTest {};

TEST_F(SummaryColourTest, CountsAreReadableOnTheDialogsBackground) {
    ASSERT_TRUE(Start());
    // With an empty record list the summary still creates every count window and colours it, so
    // the check needs no comparison run.
    const std::vector<CompareEntry*> entries;
    CZusammenfassung summary(entries, &Frame());
    const wxColour background = summary.GetBackgroundColour();
    for (int id : CZusammenfassung::kCountIds) {
        const wxWindow* count = summary.FindWindow(id);
        ASSERT_NE(count, nullptr);
        EXPECT_GE(ContrastRatio(count->GetForegroundColour(), background), 4.5) << id;
    }
}

// A picture's lines (dark or light) meet the background only through the outline.
bool ClosedOutline(const wxImage& image) {
    // The copy gets an alpha channel only when the image has none, so GetAlpha can be read on any
    // tool bitmap.
    const wxImage picture = image.HasAlpha() ? image : [&] {
        wxImage copy = image.Copy();
        copy.InitAlpha();
        return copy;
    }();
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            // Only fully opaque pixels are checked, so partly transparent outline pixels may
            // border transparent ones.
            if (picture.GetAlpha(x, y) != 255) continue;
            // The 3×3 block includes the pixel itself, which is opaque and never trips the zero
            // test.
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= picture.GetWidth() || ny >= picture.GetHeight())
                        continue;
                    // An opaque pixel touching a fully transparent one, diagonals included, means
                    // the line meets the background with no outline between.
                    if (picture.GetAlpha(nx, ny) == 0) return false;
                }
            }
        }
    }
    return true;
}

TEST(PictureOutlineTest, TransparentNeighboursOfThePictureBecomeTheOutline) {
    wxImage dot(5, 5);
    dot.InitAlpha();
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) dot.SetAlpha(x, y, 0);
    }
    dot.SetRGB(2, 2, 0, 0, 0);
    dot.SetAlpha(2, 2, 255);
    // A lone opaque pixel among transparent ones fails, which shows the check can fail.
    EXPECT_FALSE(ClosedOutline(dot));
    const wxImage outlined = WithOutline(dot);
    EXPECT_TRUE(ClosedOutline(outlined));
    EXPECT_EQ(outlined.GetAlpha(2, 2), 255);
    EXPECT_EQ(outlined.GetRed(2, 2), 0);
    // The diagonal neighbour is outlined too, so the outline covers all eight neighbours.
    EXPECT_GT(outlined.GetAlpha(1, 1), 0);
    EXPECT_GT(outlined.GetRed(3, 2), 200);  // light
    // The corner is two pixels from the dot, so the outline is one pixel wide.
    EXPECT_EQ(outlined.GetAlpha(0, 0), 0);  // two pixels away
}

class ToolBarPictureTest : public WindowTest {};

TEST_F(ToolBarPictureTest, EveryPictureHasItsOutline) {
    ASSERT_TRUE(Start());
    wxToolBar& bar = *Frame().toolBar;
    int pictures = 0;
    for (size_t i = 0; i < bar.GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar.GetToolByPos(static_cast<int>(i));
        // Separators and controls have no picture to check, so only buttons are counted.
        if (tool == nullptr || !tool->IsButton()) continue;
        ++pictures;
        EXPECT_TRUE(ClosedOutline(tool->GetNormalBitmap().ConvertToImage())) << tool->GetId();
    }
    // The fixed count keeps a button that loses its picture, or is skipped, from passing unseen.
    EXPECT_EQ(pictures, 14);
}

}  // namespace
}  // namespace dolvanik::test
