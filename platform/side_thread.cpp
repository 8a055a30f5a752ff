#include "platform/side_thread.h"

#include <chrono>

namespace dolvanik::platform {
namespace {

// How long one side spins for the other before it sleeps.
constexpr auto kSpinTime = std::chrono::microseconds(50);

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

SideThread::SideThread() : thread_([this] { Loop(); }) {}

SideThread::~SideThread() {
    // RunBoth returns only once the job is done, so the thread is idle here.
    phase_.store(kStop, std::memory_order_release);
    phase_.notify_one();
    thread_.join();
}

void SideThread::AwaitChange(std::atomic<int>& phase, int from) {
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (int round = 0;; ++round) {
        if (phase.load(std::memory_order_acquire) != from) return;
        CpuRelax();
        // The clock only now and then: reading it costs more than a spin.
        if (round % 64 == 63 && std::chrono::steady_clock::now() > until) break;
    }
    // The standard's wait sleeps in the system and is woken by notify_one, which costs the
    // notifying side no system call while nobody sleeps.
    while (phase.load(std::memory_order_acquire) == from)
        phase.wait(from, std::memory_order_acquire);
}

void SideThread::Loop() {
    for (;;) {
        AwaitChange(phase_, kIdle);
        if (phase_.load(std::memory_order_acquire) == kStop) return;
        std::exception_ptr error;
        try {
            (*job_)();
        } catch (...) {
            error = std::current_exception();
        }
        jobError_ = error;
        phase_.store(kIdle, std::memory_order_release);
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
    AwaitChange(phase_, kPosted);
    std::exception_ptr secondError = jobError_;
    jobError_ = nullptr;
    if (firstError) std::rethrow_exception(firstError);
    if (secondError) std::rethrow_exception(secondError);
}

}  // namespace dolvanik::platform
