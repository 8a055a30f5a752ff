// The animation's order of pictures, its stop, and its end with the window.
#include "frame/logo_animation.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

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

}  // namespace
}  // namespace dolvanik
