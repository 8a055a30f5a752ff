// A second thread that runs one job at a time for its owner: the content comparison reads the
// second file of a pair on it while it reads the first, so that the two reads share the time.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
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
    void Loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* job_ = nullptr;  // the job waiting or running; none when idle
    std::exception_ptr jobError_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace dolvanik::platform
