// The two tick counts run on one clock: the cheap one trails the precise one by at most the
// kernel's tick, so that intervals measured with either mean the same.
#include "platform/tick_count.h"

#include <gtest/gtest.h>

namespace dolvanik::test {
namespace {

TEST(TickCount, CoarseCountTrailsThePreciseOneByAtMostATick) {
    for (int i = 0; i < 1000; ++i) {
        const uint32_t before = platform::GetTickCount();
        const uint32_t coarse = platform::GetCoarseTickCount();
        const uint32_t after = platform::GetTickCount();
        // Within [before - 10, after], in unsigned differences as every caller takes them (a
        // kernel tick is at most 10 ms); below the window the difference wraps and is huge.
        const uint32_t base = before - 10;
        EXPECT_LE(coarse - base, after - base) << coarse << " against " << before;
    }
}

}  // namespace
}  // namespace dolvanik::test
