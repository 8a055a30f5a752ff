// Lets the window process its events for a while, as the program's event loop would.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>
#include <functional>
#include <thread>

namespace dolvanik::test {

// Dispatches events until `done` holds or `timeout` has passed; true when `done` held.
inline bool RunEventsUntil(const std::function<bool()>& done,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();  // also deletes windows that were destroyed
        if (done && done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline void RunEventsFor(std::chrono::milliseconds duration) {
    RunEventsUntil(nullptr, duration);
}

}  // namespace dolvanik::test
