// Keeps the window painted while long work runs inside a command handler on the UI thread (a
// comparison run, a copy): now and then the waiting events are dispatched, with every key,
// mouse, command and close event swallowed so that nothing else starts and nothing closes while
// the work is busy. An Escape key press seen meanwhile is kept for the work to take.
#pragma once

#include <wx/eventfilter.h>

#include <cstdint>

namespace dolvanik {

class WindowCatchUp : private wxEventFilter {
  public:
    // The pause between two catch-ups: often enough to keep the window painted and to notice
    // Escape at once, rare enough to cost the work nothing.
    static constexpr uint32_t kInterval = 40;

    // Dispatches the waiting events through the filter, unless the last time was less than
    // kInterval milliseconds ago; true when it did.
    bool CatchUp();
    // Whether CatchUp would dispatch now.
    bool Due() const;
    // True once per Escape press seen since the last call.
    bool TakeEscape();

  private:
    int FilterEvent(wxEvent& event) override;

    bool escape_ = false;
    bool caughtUpOnce_ = false;
    uint32_t lastCatchUp_ = 0;
};

}  // namespace dolvanik
