// The warmer that asks for the coming pairs' files ahead of the content comparison: it stays
// within its distance of the comparison, never hangs on what is not a plain file, and ends with
// its owner.
#include "platform/page_cache_warmer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "tests/support/fixture_tree.h"

namespace dolvanik::test {
namespace {

using platform::PageCacheWarmer;

TEST(PageCacheWarmer, StaysAheadWithinItsDistanceAndSurvivesOddFiles) {
    TempDir dir;
    WriteFile(dir / "plain", PatternContent(5000));
    MakeFifo(dir / "fifo");  // opened blocking, it would wait for a writer forever
    const std::string kinds[] = {dir / "plain", dir / "fifo", dir / "missing", dir.Path()};

    std::mutex mutex;
    std::set<size_t> asked;
    auto askedUpTo = [&](size_t last) {
        // Waits (within a generous guard) until every pair up to `last` was asked for.
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!asked.empty() && *asked.rbegin() >= last) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    {
        PageCacheWarmer warmer(
            1000, [&](size_t pair, std::string& first, std::string& second, int64_t& size) {
                first = kinds[pair % 4];
                second = kinds[(pair + 1) % 4];
                size = 5000;
                std::lock_guard<std::mutex> lock(mutex);
                asked.insert(pair);
            });
        warmer.Reached(0);
        EXPECT_FALSE(warmer.Started());
        warmer.Start();
        ASSERT_TRUE(askedUpTo(63));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(*asked.begin(), 1u);  // the pair being compared is not asked for
            EXPECT_EQ(*asked.rbegin(), 63u);
        }
        warmer.Reached(500);
        ASSERT_TRUE(askedUpTo(563));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(*asked.rbegin(), 563u);
        EXPECT_EQ(asked.count(100), 0u);  // skipped what the comparison has passed
    }
    // The end of a warmer that never started, and of one that ran off the last pair.
    { PageCacheWarmer idle(3, nullptr); }
    {
        PageCacheWarmer warmer(3,
                               [&](size_t, std::string& first, std::string& second, int64_t& size) {
                                   first = second = kinds[0];
                                   size = 5000;
                               });
        warmer.Start();
    }
}

}  // namespace
}  // namespace dolvanik::test
