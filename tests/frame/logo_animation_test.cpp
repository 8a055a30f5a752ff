// The animation's order of pictures, its stop, and its end with the window.
#include "frame/logo_animation.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "tests/support/run_events.h"

namespace dolvanik {
namespace {

using namespace std::chrono_literals;
using test::RunEventsFor;
using test::RunEventsUntil;

class LogoAnimationTest : public testing::Test {
  protected:
    void SetUp() override { frame_ = new wxFrame(nullptr, wxID_ANY, "animation"); }
    void TearDown() override {
        frame_->Destroy();
        RunEventsFor(20ms);
    }

    // An animation in the frame that records every picture it is asked to show.
    CLogoAnimation* MakeAnimation(int tickMilliseconds) {
        auto* animation = new CLogoAnimation(frame_, wxID_ANY, tickMilliseconds);
        animation->Bind(wxEVT_THREAD, [this](wxThreadEvent& event) {
            shown_.push_back(-event.GetInt() - 1);
            event.Skip();
        });
        return animation;
    }

    wxFrame* frame_ = nullptr;
    std::vector<int> shown_;
};

TEST_F(LogoAnimationTest, ShowsPictureZeroFirstAndTwentyThreeLastThenStartsAgain) {
    CLogoAnimation* animation = MakeAnimation(5);
    EXPECT_EQ(animation->CurrentPicture(), -1);
    animation->Start();
    ASSERT_TRUE(RunEventsUntil([&] { return shown_.size() >= 30; }));
    animation->Stop();
    for (size_t i = 0; i < 30; ++i) EXPECT_EQ(shown_[i], int(i % 24)) << "picture " << i;
}

TEST_F(LogoAnimationTest, StopsWithinHalfASecondAndShowsNothingAfterwards) {
    CLogoAnimation* animation = MakeAnimation(CLogoAnimation::kTickMilliseconds);
    animation->Start();
    ASSERT_TRUE(RunEventsUntil([&] { return shown_.size() >= 2; }));

    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(animation->Stop());
    EXPECT_LE(std::chrono::steady_clock::now() - before, 500ms);
    EXPECT_EQ(animation->stopAnimation, 0);
    EXPECT_FALSE(animation->IsRunning());

    RunEventsFor(50ms);  // a picture asked for just before the stop may still arrive
    const size_t count = shown_.size();
    RunEventsFor(300ms);
    EXPECT_EQ(shown_.size(), count);
    EXPECT_EQ(animation->CurrentPicture(), shown_.back());
}

TEST_F(LogoAnimationTest, AWindowDestroyedWhileRunningTakesItsThreadWithIt) {
    CLogoAnimation* animation = MakeAnimation(1);
    animation->Start();
    ASSERT_TRUE(RunEventsUntil([&] { return !shown_.empty(); }));
    // No stop request: the window goes while the thread is queueing pictures for it.
    delete animation;
    const size_t count = shown_.size();
    RunEventsFor(50ms);
    EXPECT_EQ(shown_.size(), count);
}

// The pictures stand on the bar's own colour, light or dark, with nothing of the strip's magenta
// left; the lettering turned to its back reads as its front does, not mirrored.
TEST_F(LogoAnimationTest, PicturesStandOnTheBarsColourAndReadFromBothSides) {
    CLogoAnimation* animation = MakeAnimation(5);
    auto drawn = [&](int picture, const wxColour& bar) {
        wxBitmap bitmap(CLogoAnimation::kWidth, CLogoAnimation::kHeight, 24);
        {
            wxMemoryDC dc(bitmap);
            animation->DrawPicture(dc, picture, bar);
        }
        return bitmap.ConvertToImage();
    };
    for (const wxColour& bar : {wxColour(246, 245, 244), wxColour(48, 48, 48)}) {
        SCOPED_TRACE(bar.GetAsString().utf8_string());
        frame_->SetBackgroundColour(bar);
        EXPECT_EQ(animation->BarColour(), bar);
        for (int picture : {-1, 0, 3, 12, 21}) {
            SCOPED_TRACE(picture);
            const wxImage image = drawn(picture, bar);
            int barPixels = 0, magenta = 0;
            for (int y = 0; y < image.GetHeight(); ++y) {
                for (int x = 0; x < image.GetWidth(); ++x) {
                    const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
                    barPixels += c == bar;
                    magenta += c == wxColour(255, 0, 255);
                }
            }
            EXPECT_EQ(magenta, 0);
            EXPECT_EQ(wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)), bar);
            const int all = image.GetWidth() * image.GetHeight();
            if (picture == -1) {
                EXPECT_EQ(barPixels, all);
            } else {
                EXPECT_LT(barPixels, all * 9 / 10);  // the lettering shows
            }
        }
        const wxImage front = drawn(0, bar), back = drawn(12, bar);
        EXPECT_TRUE(std::equal(front.GetData(),
                               front.GetData() + 3 * front.GetWidth() * front.GetHeight(),
                               back.GetData()));
    }
}

}  // namespace
}  // namespace dolvanik
