#pragma once

#include <cstdint>

namespace dolvanik::platform {

// Monotonic milliseconds, truncated to 32 bits: it wraps after about 49.7 days, so every caller
// takes differences in unsigned 32-bit arithmetic.
uint32_t GetTickCount();

// The same count read cheaply, behind by up to the kernel's tick (a few milliseconds): for a
// rhythm of tens of milliseconds checked for every file, such as the window's catch-up.
uint32_t GetCoarseTickCount();

}  // namespace dolvanik::platform
