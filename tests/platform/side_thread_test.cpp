// The side thread's hand-over: each job runs once and is over when RunBoth returns, its
// exceptions come back in the order of a run one after the other, and the thread ends whether
// it was idle for long or had only just finished.
#include "platform/side_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace dolvanik::platform {
namespace {

TEST(SideThread, RunsBothJobsEachTimeAndFinishesTheSecondBeforeReturning) {
    SideThread side;
    long first = 0;
    long second = 0;
    for (long i = 0; i < 100000; ++i) {
        // The second job writes what the caller reads at once: it must be done by then.
        side.RunBoth([&] { ++first; }, [&] { second = i + 1; });
        ASSERT_EQ(second, i + 1);
        // Now and then the side thread falls asleep before the next job comes.
        if (i % 10000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(first, 100000);
}

TEST(SideThread, ThrowsTheFirstJobsExceptionBeforeTheSeconds) {
    struct Case {
        bool firstThrows;
        bool secondThrows;
        const char* expected;  // nullptr: no exception
    };
    const Case cases[] = {{false, false, nullptr},
                          {true, false, "first"},
                          {false, true, "second"},
                          {true, true, "first"}};
    SideThread side;
    for (const Case& c : cases) {
        bool secondRan = false;
        const char* caught = nullptr;
        try {
            side.RunBoth(
                [&] {
                    if (c.firstThrows) throw std::runtime_error("first");
                },
                [&] {
                    secondRan = true;
                    if (c.secondThrows) throw std::runtime_error("second");
                });
        } catch (const std::runtime_error& e) {
            caught = e.what() == std::string("first") ? "first" : "second";
        }
        EXPECT_TRUE(secondRan);
        EXPECT_STREQ(caught, c.expected) << c.firstThrows << c.secondThrows;
    }
}

TEST(SideThread, EndsWhenIdleJustDoneOrAsleep) {
    { SideThread neverUsed; }
    {
        SideThread justDone;
        justDone.RunBoth([] {}, [] {});
    }
    {
        SideThread asleep;
        asleep.RunBoth([] {}, [] {});
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace
}  // namespace dolvanik::platform
