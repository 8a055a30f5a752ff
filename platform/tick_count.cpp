#include "platform/tick_count.h"

#include <time.h>

#include <chrono>

namespace dolvanik::platform {

uint32_t GetTickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

uint32_t GetCoarseTickCount() {
    // The coarse clock is read from memory the kernel shares, without the time stamp counter
    // and its conversion: a third of the precise read's cost.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

}  // namespace dolvanik::platform
