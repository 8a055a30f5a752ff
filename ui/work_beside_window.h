// Long work that needs no window (a sort of a million rows, writing a file) run on a thread of
// its own, so that the window stays painted and answers the desktop while it runs.
#pragma once

#include <functional>

namespace dolvanik {

// Runs `work` on another thread and returns when it is done; an exception it throws is thrown
// here again. Meanwhile the waiting events are dispatched now and then as WindowCatchUp does,
// every key, mouse, command and close event swallowed, so that nothing the work reads can
// change; a busy cursor shows. The work must not touch a window or anything a paint reads and
// writes.
void RunBesideWindow(const std::function<void()>& work);

}  // namespace dolvanik
