#include "platform/page_cache_warmer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace dolvanik::platform {
namespace {

// How far ahead of the comparison the files are asked for: enough requests to keep a disk busy,
// little memory against what the system keeps cached.
constexpr size_t kPairsAhead = 64;
// Of a large file only its beginning is asked for: its read asks for the rest as it goes.
constexpr int64_t kBytesPerFile = 1024 * 1024;

// Tells the system that the beginning of the file will be read soon; it starts reading it in
// the background. Opened as the comparison opens it: without blocking on a fifo or taking a
// terminal; a file that cannot be opened is the comparison's business.
void AskFor(const std::string& path, int64_t size) {
    if (size <= 0) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, std::min(size, kBytesPerFile), POSIX_FADV_WILLNEED);
    ::close(fd);
}

}  // namespace

PageCacheWarmer::PageCacheWarmer(size_t pairs, PairAt pairAt)
    : pairs_(pairs), pairAt_(std::move(pairAt)) {}

PageCacheWarmer::~PageCacheWarmer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    moved_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PageCacheWarmer::Start() {
    if (thread_.joinable()) return;
    try {
        thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        // Without the thread the files are read as they come.
    }
}

void PageCacheWarmer::Reached(size_t pair) {
    reached_.store(pair);
    // The lock only when the thread sleeps: a warm comparison pays nothing per pair.
    if (waiting_.load()) {
        std::lock_guard<std::mutex> lock(mutex_);
        moved_.notify_all();
    }
}

void PageCacheWarmer::Loop() {
    std::string first;
    std::string second;
    for (size_t next = reached_ + 1; next < pairs_ && !stop_;) {
        next = std::max(next, reached_.load() + 1);  // never behind the comparison
        if (next >= reached_.load() + kPairsAhead) {
            std::unique_lock<std::mutex> lock(mutex_);
            waiting_ = true;
            moved_.wait(lock, [&] { return stop_ || next < reached_.load() + kPairsAhead; });
            waiting_ = false;
            continue;
        }
        if (next >= pairs_) break;
        int64_t size = 0;
        pairAt_(next, first, second, size);
        AskFor(first, size);
        AskFor(second, size);
        ++next;
    }
}

}  // namespace dolvanik::platform
