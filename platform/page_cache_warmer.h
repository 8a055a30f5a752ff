// Asks the system to bring the files of the coming pairs into memory while the content
// comparison reads the current one. A disk answers several requests at once nearly as fast as
// one, so a comparison that would wait for each file in turn keeps the disk busy instead.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace dolvanik::platform {

class PageCacheWarmer {
  public:
    // The full paths of both files of pair `pair` and their size. Called on the warmer's thread.
    using PairAt =
        std::function<void(size_t pair, std::string& first, std::string& second, int64_t& size)>;

    // Nothing is read until Start; `pairs` is the number of pairs, `pairAt` describes each.
    PageCacheWarmer(size_t pairs, PairAt pairAt);
    // Stops the thread and waits for it; the advice given so far may still be carried out.
    ~PageCacheWarmer();
    PageCacheWarmer(const PageCacheWarmer&) = delete;
    PageCacheWarmer& operator=(const PageCacheWarmer&) = delete;

    // Starts the thread, which stays a few pairs ahead of the comparison. Does nothing when it
    // runs already or the system has no thread to give (the comparison is the same without it).
    void Start();
    bool Started() const { return thread_.joinable(); }
    // The comparison has come to pair `pair`.
    void Reached(size_t pair);

  private:
    void Loop();

    const size_t pairs_;
    const PairAt pairAt_;
    std::atomic<size_t> reached_{0};
    std::atomic<bool> waiting_{false};  // the thread waits for the comparison to move on
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable moved_;
    std::thread thread_;
};

}  // namespace dolvanik::platform
