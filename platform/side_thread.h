// A second thread that runs one job at a time for its owner: the content comparison reads the
// second file of a pair on it while it reads the first, so that the two reads share the time.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace dolvanik::platform {

class SideThread {
  public:
    // Starts the thread; throws std::system_error when the system has none to give.
    SideThread();
    // Waits for a job that is still running, then ends the thread.
    ~SideThread();
    SideThread(const SideThread&) = delete;
    SideThread& operator=(const SideThread&) = delete;

    // Runs `first` on the calling thread and `second` on the side thread at the same time, and
    // returns when both are done. An exception of `first` is thrown in preference to one of
    // `second`, as if they had run one after the other. Each job's exception stays its own.
    void RunBoth(const std::function<void()>& first, const std::function<void()>& second);

  private:
    enum Phase : int { kIdle, kPosted, kDone, kStop };

    void Loop();
    // Waits until `phase_` leaves `from`; returns the new phase.
    int WaitWhile(int from);

    // The hand-over: the owner posts a job (kIdle -> kPosted), the side thread reports it done
    // (kPosted -> kDone), the owner takes the result (kDone -> kIdle). Jobs come back to back
    // (chunk after chunk of a large pair), so each side waits a few microseconds before it
    // sleeps: a wake-up by the system costs as much as a read of a small chunk.
    std::atomic<int> phase_{kIdle};
    const std::function<void()>* job_ = nullptr;  // written before kPosted, read after it
    std::exception_ptr jobError_;                 // written before kDone, read after it
    std::thread thread_;
};

}  // namespace dolvanik::platform
