// The small animation at the right end of the window's top bar row: the lettering of bitmap 148
// turning once every 2.4 seconds, on the bar's own colour. A worker thread keeps the time; GTK
// draws only on the user interface thread, so the worker asks that thread to show the next picture
// and touches nothing else of the window.
#pragma once

#include <wx/control.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

#include "frame/new_bitmap.h"

namespace dolvanik {

class CLogoAnimation : public wxControl {
  public:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 19;
    static constexpr int kPictureCount = 24;
    static constexpr int kTickMilliseconds = 100;
    // Stop waits at most this long for the thread to acknowledge.
    static constexpr int kStopWaitMilliseconds = 500;

    // `tickMilliseconds` is the pause between two pictures.
    CLogoAnimation(wxWindow* parent, wxWindowID id = wxID_ANY,
                   int tickMilliseconds = kTickMilliseconds);
    // Stops the thread and waits for its end, so that it never outlives the window.
    ~CLogoAnimation() override;

    // The window does not take the focus: it is a picture.
    bool AcceptsFocus() const override { return false; }

    // Starts the animation thread (once; a running animation is left alone).
    void Start();
    // Asks the thread to stop and waits for its acknowledgement, at most kStopWaitMilliseconds.
    // True when it acknowledged in time; a thread that did not is still waited for when the
    // window goes.
    bool Stop();
    bool IsRunning() const { return animationThread.joinable(); }

    // The picture shown now, 0 ... 23, counted from the top of the strip; -1 before the first.
    int CurrentPicture() const { return picture_; }

    // The colour the pictures stand on: the bar's (the parent's) own.
    wxColour BarColour() const;
    // Picture `picture` (0 ... 23; -1: none yet) on `background`, as the window paints it.
    void DrawPicture(wxDC& dc, int picture, const wxColour& background) const;

    // 0 while the animation runs; Stop sets 1, the thread sets 0 again when it has ended.
    std::atomic<uint8_t> stopAnimation{0};

  private:
    void AnimationThreadProc();
    // Sleeps one tick; false as soon as a stop is asked for.
    bool SleepOneTick();
    void OnNextPicture(wxThreadEvent& event);
    void OnPaint(wxPaintEvent& event);

    std::thread animationThread;
    const int tickMilliseconds_;
    CNewBitmap strip_;
    std::array<wxBitmap, kPictureCount> pictures_;  // the strip's, magenta masked out
    int picture_ = -1;
};

}  // namespace dolvanik
