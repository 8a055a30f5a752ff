#include "frame/logo_animation.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <chrono>

#include "res/pictures/lettered_pictures.h"

namespace dolvanik {

CLogoAnimation::CLogoAnimation(wxWindow* parent, wxWindowID id, int tickMilliseconds)
    : wxControl(parent, id, wxDefaultPosition, wxSize(kWidth, kHeight), wxBORDER_NONE),
      tickMilliseconds_(tickMilliseconds),
      strip_(res::AnimationStrip()) {
    SetMinSize(wxSize(kWidth, kHeight));
    SetMaxSize(wxSize(kWidth, kHeight));
    // The strip's pictures stand on pure magenta, which every letter pixel avoids: masked out,
    // the bar's own colour shows through, whatever the theme.
    if (strip_.IsOk()) {
        for (int i = 0; i < kPictureCount; ++i) {
            wxImage picture =
                strip_.GetSubBitmap(strip_.CellRect(-(i + 1), kPictureCount)).ConvertToImage();
            if (picture.HasAlpha()) picture.ClearAlpha();
            picture.SetMaskColour(255, 0, 255);
            pictures_[i] = wxBitmap(picture);
        }
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CLogoAnimation::OnPaint, this);
    Bind(wxEVT_THREAD, &CLogoAnimation::OnNextPicture, this);
}

CLogoAnimation::~CLogoAnimation() {
    // Joined before the window's base parts go: the thread queues events on this object and
    // must be gone first. Events it queued and nobody handled die with the event handler.
    stopAnimation = 1;
    if (animationThread.joinable()) animationThread.join();
}

void CLogoAnimation::Start() {
    if (animationThread.joinable()) return;
    stopAnimation = 0;
    animationThread = std::thread(&CLogoAnimation::AnimationThreadProc, this);
}

bool CLogoAnimation::Stop() {
    if (!animationThread.joinable()) return true;
    stopAnimation = 1;
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitMilliseconds);
    while (stopAnimation != 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (stopAnimation != 0) return false;
    animationThread.join();  // it has left its loop and ends at once
    return true;
}

bool CLogoAnimation::SleepOneTick() {
    // In short slices, so that closing the window never waits for a whole tick.
    constexpr auto kSlice = std::chrono::milliseconds(5);
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(tickMilliseconds_);
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        if (stopAnimation == 1) return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kSlice, end - now));
    }
    return stopAnimation != 1;
}

void CLogoAnimation::AnimationThreadProc() {
    // The pictures are a decoration: this thread gives way to everything else.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
    int i = 1;
    while (SleepOneTick()) {
        if (i > kPictureCount) i = 1;
        // The picture's index as DrawCell takes it: -1 ... -24, stacked from the top.
        auto* event = new wxThreadEvent(wxEVT_THREAD);
        event->SetInt(-i);
        QueueEvent(event);
        ++i;
    }
    stopAnimation = 0;
}

void CLogoAnimation::OnNextPicture(wxThreadEvent& event) {
    picture_ = -event.GetInt() - 1;
    Refresh(false);
}

wxColour CLogoAnimation::BarColour() const {
    // Asked at every paint: a theme changed while the program runs is followed.
    const wxColour bar = GetParent() != nullptr ? GetParent()->GetBackgroundColour() : wxColour();
    return bar.IsOk() ? bar : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

void CLogoAnimation::DrawPicture(wxDC& dc, int picture, const wxColour& background) const {
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    if (picture >= 0 && picture < kPictureCount && pictures_[picture].IsOk())
        dc.DrawBitmap(pictures_[picture], 0, 0, true);
}

void CLogoAnimation::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawPicture(dc, picture_, BarColour());
}

}  // namespace dolvanik
