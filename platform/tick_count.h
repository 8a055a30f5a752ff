#pragma once

#include <cstdint>

namespace dolvanik::platform {

// Monotonic milliseconds, truncated to 32 bits: it wraps after about 49.7 days, so every caller
// takes differences in unsigned 32-bit arithmetic.
uint32_t GetTickCount();

}  // namespace dolvanik::platform
