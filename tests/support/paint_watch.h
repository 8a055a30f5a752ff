// Watches a window's paints, that is what the user sees change on the screen: counts them and
// tells each one, at the moment the window paints, to the test.
#pragma once

#include <wx/event.h>

#include <functional>

class wxWindow;

namespace dolvanik::test {

class PaintWatch {
  public:
    // `slow`: every paint takes longer than the window's catch-up interval, as on a slow
    // machine, so that a run paints each text it shows at once and catches up at its next
    // poll after a paint.
    explicit PaintWatch(wxWindow& window, std::function<void()> onPaint = nullptr,
                        bool slow = false);
    ~PaintWatch();
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    int Paints() const { return paints_; }

  private:
    void OnPaint(wxPaintEvent& event);
    // Longer than the catch-up interval.
    static void Pause();

    wxWindow& window_;
    std::function<void()> onPaint_;
    bool slow_;
    int paints_ = 0;
};

}  // namespace dolvanik::test
