#include "platform/side_thread.h"

namespace dolvanik::platform {

SideThread::SideThread() : thread_([this] { Loop(); }) {}

SideThread::~SideThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SideThread::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || job_ != nullptr; });
        if (job_ == nullptr) return;  // stopped while idle
        const std::function<void()>* job = job_;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*job)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        jobError_ = error;
        job_ = nullptr;
        changed_.notify_all();
    }
}

void SideThread::RunBoth(const std::function<void()>& first, const std::function<void()>& second) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &second;
        jobError_ = nullptr;
    }
    changed_.notify_all();
    std::exception_ptr firstError;
    try {
        first();
    } catch (...) {
        firstError = std::current_exception();
    }
    std::exception_ptr secondError;
    {
        // The second job uses what the caller owns: it must be over before this returns.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return job_ == nullptr; });
        secondError = jobError_;
        jobError_ = nullptr;
    }
    if (firstError) std::rethrow_exception(firstError);
    if (secondError) std::rethrow_exception(secondError);
}

}  // namespace dolvanik::platform
