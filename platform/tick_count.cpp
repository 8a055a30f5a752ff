#include "platform/tick_count.h"

#include <chrono>

namespace dolvanik::platform {

uint32_t GetTickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace dolvanik::platform
