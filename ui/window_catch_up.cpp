#include "ui/window_catch_up.h"

#include <wx/app.h>
#include <wx/event.h>

#include "platform/tick_count.h"

namespace dolvanik {

int WindowCatchUp::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_THREAD) return Event_Skip;
    if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) {
        if (static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE) escape_ = true;
        return Event_Processed;
    }
    // dynamic_cast, not wxDynamicCast: the latter casts down before it checks the class, which
    // is undefined for every event that is neither (an activate event, say).
    const bool input = dynamic_cast<wxKeyEvent*>(&event) != nullptr ||
                       dynamic_cast<wxMouseEvent*>(&event) != nullptr || event.IsCommandEvent() ||
                       type == wxEVT_CLOSE_WINDOW;
    return input ? Event_Processed : Event_Skip;
}

bool WindowCatchUp::TakeEscape() {
    const bool escape = escape_;
    escape_ = false;
    return escape;
}

bool WindowCatchUp::Due() const {
    // Asked at every poll of the run, that is for every file: the cheap clock.
    return !caughtUpOnce_ || platform::GetCoarseTickCount() - lastCatchUp_ >= kInterval;
}

bool WindowCatchUp::CatchUp() {
    if (!Due()) return false;
    caughtUpOnce_ = true;
    lastCatchUp_ = platform::GetCoarseTickCount();
    // Message boxes run their own loops, without the filter.
    wxEvtHandler::AddFilter(this);
    wxTheApp->Yield(true);
    wxEvtHandler::RemoveFilter(this);
    return true;
}

}  // namespace dolvanik
