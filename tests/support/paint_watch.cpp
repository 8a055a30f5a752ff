/*
 * Binds a paint handler that counts paints, calls the test's callback and, when slow, sleeps past
 * the catch-up interval; Skip lets the window's own painting still run.
 */
#include "tests/support/paint_watch.h"

#include <wx/window.h>

#include <chrono>
#include <thread>

#include "ui/window_catch_up.h"

namespace dolvanik::test {

PaintWatch::PaintWatch(wxWindow& window, std::function<void()> onPaint, bool slow)
    : window_(window), onPaint_(std::move(onPaint)), slow_(slow) {
    window_.Bind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
}

PaintWatch::~PaintWatch() {
    window_.Unbind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
}

void PaintWatch::OnPaint(wxPaintEvent& event) {
    ++paints_;
    event.Skip();  // the window's own painting follows
    if (onPaint_) onPaint_();
    if (slow_) Pause();
}

void PaintWatch::Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(WindowCatchUp::kInterval + 5));
}

}  // namespace dolvanik::test
