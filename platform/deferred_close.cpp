/*
 * Closes descriptors on one worker thread. Close wakes that thread only when a full batch of 16 is
 * waiting, and the caller closes a descriptor itself once 64 are waiting. The destructor sets
 * stop_ and joins the thread, so a last partial batch is closed then.
 */
#include "platform/deferred_close.h"

#include <unistd.h>

namespace dolvanik::platform {

DeferredClose::DeferredClose() : thread_([this] { Loop(); }) {}

DeferredClose::~DeferredClose() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void DeferredClose::Close(int fd) {
    if (fd < 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (fds_.size() >= kMaxWaiting) {
        lock.unlock();
        ::close(fd);
        return;
    }
    fds_.push_back(fd);
    const bool wake = fds_.size() == kBatch;
    lock.unlock();
    if (wake) changed_.notify_one();
}

void DeferredClose::Loop() {
    std::vector<int> fds;
    for (;;) {
        bool stop = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || Waiting(); });
            // Swapping takes the whole batch at once, so the closes run outside the lock.
            fds.swap(fds_);
            stop = stop_;
        }
        for (int fd : fds) ::close(fd);
        fds.clear();
        if (stop) return;
    }
}

}  // namespace dolvanik::platform
