#include "platform/side_thread.h"

#include <chrono>

namespace dolvanik::platform {
namespace {

// How long a side looks for the other's next step before it sleeps. About what a read of a
// 512000-byte chunk from memory takes: long enough to catch the next chunk of a pair and the
// end of the other's read, short enough that an idle thread does not hold a core.
constexpr std::chrono::microseconds kLookBeforeSleep(60);

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

SideThread::SideThread() : thread_([this] { Loop(); }) {}

SideThread::~SideThread() {
    // No job runs here: RunBoth returns only after its job is done.
    phase_.store(kStop, std::memory_order_release);
    phase_.notify_one();
    thread_.join();
}

int SideThread::WaitWhile(int from) {
    const auto until = std::chrono::steady_clock::now() + kLookBeforeSleep;
    for (unsigned spins = 0;; ++spins) {
        const int phase = phase_.load(std::memory_order_acquire);
        if (phase != from) return phase;
        // The clock is read only now and then: it is a system call on some machines.
        if ((spins & 63) == 63 && std::chrono::steady_clock::now() >= until) break;
        Pause();
    }
    for (;;) {
        phase_.wait(from, std::memory_order_acquire);
        const int phase = phase_.load(std::memory_order_acquire);
        if (phase != from) return phase;
    }
}

void SideThread::Loop() {
    for (;;) {
        // Between jobs the phase is kIdle or, while the owner has not yet taken the last result,
        // kDone; either way this thread waits for kPosted or kStop.
        int phase = phase_.load(std::memory_order_acquire);
        while (phase != kPosted && phase != kStop) phase = WaitWhile(phase);
        if (phase == kStop) return;
        std::exception_ptr error;
        try {
            (*job_)();
        } catch (...) {
            error = std::current_exception();
        }
        jobError_ = error;
        phase_.store(kDone, std::memory_order_release);
        phase_.notify_one();
    }
}

void SideThread::RunBoth(const std::function<void()>& first, const std::function<void()>& second) {
    job_ = &second;
    jobError_ = nullptr;
    phase_.store(kPosted, std::memory_order_release);
    phase_.notify_one();
    std::exception_ptr firstError;
    try {
        first();
    } catch (...) {
        firstError = std::current_exception();
    }
    // The second job uses what the caller owns: it must be over before this returns.
    WaitWhile(kPosted);
    std::exception_ptr secondError = jobError_;
    jobError_ = nullptr;
    phase_.store(kIdle, std::memory_order_release);
    if (firstError) std::rethrow_exception(firstError);
    if (secondError) std::rethrow_exception(secondError);
}

}  // namespace dolvanik::platform
