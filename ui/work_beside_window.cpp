#include "ui/work_beside_window.h"

#include <wx/utils.h>

#include <chrono>
#include <future>
#include <system_error>

#include "ui/window_catch_up.h"

namespace dolvanik {

void RunBesideWindow(const std::function<void()>& work) {
    std::future<void> done;
    try {
        done = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        work();  // no thread to be had: the work runs here, the window waits
        return;
    }
    // Short work ends before anything would need painting: no cursor change, no dispatch.
    constexpr std::chrono::milliseconds kInterval(WindowCatchUp::kInterval);
    if (done.wait_for(kInterval) == std::future_status::ready) return done.get();
    wxBusyCursor busy;
    WindowCatchUp catchUp;
    do {
        catchUp.CatchUp();
    } while (done.wait_for(kInterval) != std::future_status::ready);
    done.get();
}

}  // namespace dolvanik
