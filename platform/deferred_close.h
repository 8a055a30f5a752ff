// Closing the descriptors of a run's compared files on a thread of their own. A pair of small
// files costs few system calls, and the two closes are among them; they need not hold up the
// next pair, so the run hands them over and goes on.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace dolvanik::platform {

class DeferredClose {
  public:
    // Starts the thread; throws std::system_error when the system has none to give.
    DeferredClose();
    // Closes what is still waiting, then ends the thread: nothing handed over outlives this.
    ~DeferredClose();
    DeferredClose(const DeferredClose&) = delete;
    DeferredClose& operator=(const DeferredClose&) = delete;

    // Closes `fd` soon. When too many are waiting (the thread gets no time), it is closed here.
    void Close(int fd);

  private:
    void Loop();
    bool Waiting() const { return fds_.size() >= kBatch; }

    // Descriptors are handed over in batches: one wake-up of the thread per batch.
    static constexpr size_t kBatch = 16;
    // At most this many wait to be closed, so that they take few of the descriptors a process
    // may have open (the limit may be set low).
    static constexpr size_t kMaxWaiting = 64;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> fds_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace dolvanik::platform
