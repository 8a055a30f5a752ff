// The tree source of this machine's file system: the scan's walk is the tree reader's, a digest
// is hashed on threads of this object (for a pair whose other file lives elsewhere).
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "engine/tree_source.h"
#include "platform/path.h"
#include "platform/tree_reader.h"

namespace dolvanik {
namespace {

// Threads hashing the local files of pairs whose other file is hashed on another machine at the
// same time, as many as the far end's (remote/server.cpp): one a processor, so that hashing is
// not what this end waits for, but no more than a few, which would only make a disk seek.
unsigned DigestThreads() {
    // hardware_concurrency may give 0 when the count is unknown, which the clamp raises to 2;
    // eight processors give 4.
    return std::clamp(std::thread::hardware_concurrency(), 2U, 4U);
}
// How long WaitDigest sleeps between calls of its poll while a digest is outstanding.
constexpr auto kPollInterval = std::chrono::milliseconds(40);

class LocalWalk final : public TreeWalk {
  public:
    // The reader gets the walk's rules as a test of which subdirectories are entered; Take hands
    // its listings on unchanged.
    LocalWalk(const std::string& root, const WalkRules& rules)
        : reader_(root, rules.withSubdirectories,
                  SubdirectoriesEntered(rules.onlyPairedWith, rules.exclusions, rules.stop)) {}

    int Take(const std::string& relativeDir, std::vector<platform::DirEntryInfo>& listing,
             std::vector<std::string>& enter) override {
        return reader_.Take(relativeDir, listing, enter);
    }

  private:
    platform::TreeReader reader_;
};

// Hashing threads are started on the first AskDigest. Each request is a Job in jobs_ under a
// nonzero ticket, and the ticket waits in queue_ until a thread takes it. All of this shared state
// is guarded by mutex_.
class LocalTree final : public TreeSource {
  public:
    explicit LocalTree(const std::string& dir) : dir_(platform::WithTrailingSeparator(dir)) {}
    // Stopping and cancelling are set under the lock, but the join happens outside it: a thread
    // must take the lock again to see stopping_, and one still hashing sees the cancel through its
    // progress callback.
    ~LocalTree() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            for (auto& [ticket, job] : jobs_) job.cancelled = true;
        }
        work_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    bool IsLocal() const override { return true; }

    std::unique_ptr<TreeWalk> Walk(const WalkRules& rules, std::string&) override {
        return std::make_unique<LocalWalk>(dir_, rules);
    }

    int Stat(const std::string& name, platform::DirEntryInfo& info) override {
        return platform::StatEntry(dir_ + name, info);
    }

    // If thread creation fails partway, the threads already started do the work. With none it
    // returns 0, a ticket never given otherwise, since a wrap to 0 is skipped.
    uint32_t AskDigest(const std::string& name, int64_t size) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (threads_.empty()) {
            try {
                for (unsigned i = 0, n = DigestThreads(); i < n; ++i) {
                    threads_.emplace_back([this] { Work(); });
                }
            } catch (const std::system_error&) {
                if (threads_.empty()) return 0;
            }
        }
        uint32_t ticket = ++lastTicket_;
        if (ticket == 0) ticket = ++lastTicket_;
        Job& job = jobs_[ticket];
        job.name = name;
        job.size = size;
        queue_.push_back(ticket);
        work_.notify_one();
        return ticket;
    }

    // An unknown ticket counts as cancelled. The loop wakes at least every kPollInterval. Poll is
    // called without the lock so that hashing threads are not held up by it, and a true answer
    // cancels the job.
    int WaitDigest(uint32_t ticket, TreeDigest& answer, const TreePoll& poll) override {
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = jobs_.find(ticket);
        if (it == jobs_.end()) return ECANCELED;
        Job& job = it->second;
        while (!job.done && !job.cancelled) {
            done_.wait_for(lock, kPollInterval);
            if (job.done || job.cancelled || !poll) continue;
            lock.unlock();
            const bool cancel = poll();
            lock.lock();
            if (cancel) job.cancelled = true;
        }
        // A job that finished before its cancel still gives its answer and 0.
        const bool cancelled = job.cancelled && !job.done;
        if (!cancelled) answer = job.answer;
        // A job at work when cancelled is dropped by its thread.
        if (job.done || !job.busy)
            jobs_.erase(it);
        else
            job.abandoned = true;
        return cancelled ? ECANCELED : 0;
    }

    // Bytes hashed so far, as stored by the thread's callback; 0 for a ticket no longer known.
    int64_t DigestProgress(uint32_t ticket) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = jobs_.find(ticket);
        return it == jobs_.end() ? 0 : it->second.progress.load(std::memory_order_relaxed);
    }

    uint32_t DigestKinds() const override {
        uint32_t kinds = 0;
        for (platform::DigestKind kind : platform::kDigestPreference) kinds |= DigestBit(kind);
        return kinds;
    }
    void UseDigest(platform::DigestKind kind) override {
        std::lock_guard<std::mutex> lock(mutex_);
        kind_ = kind;
    }

    // Clearing the queue means waiting jobs never start; each waiter wakes, sees its job cancelled
    // and returns ECANCELED.
    void Cancel() override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [ticket, job] : jobs_) job.cancelled = true;
        queue_.clear();
        done_.notify_all();
    }

  private:
    struct Job {
        std::string name;
        int64_t size = 0;
        bool busy = false;
        bool done = false;
        std::atomic<bool> cancelled{false};  // read by the hashing thread without the lock
        bool abandoned = false;              // no one waits for it any more
        std::atomic<int64_t> progress{0};
        TreeDigest answer;
    };

    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            const uint32_t ticket = queue_.front();
            queue_.pop_front();
            auto it = jobs_.find(ticket);
            // A ticket whose job was waited for and erased, or cancelled while queued, is dropped
            // here.
            if (it == jobs_.end() || it->second.cancelled) continue;
            Job& job = it->second;
            job.busy = true;
            const std::string path = dir_ + job.name;
            const int64_t size = job.size;
            // Name, size and kind are copied under the lock, so a UseDigest during the hash
            // affects only later jobs.
            const platform::DigestKind kind = kind_;
            lock.unlock();
            // The job stays where it is in the map (its node never moves) while it is at work.
            const platform::FileOutcome outcome = platform::DigestFileAt(
                path, size,
                [&job](std::string_view, int64_t done) {
                    job.progress.store(done, std::memory_order_relaxed);
                    // The callback answers whether hashing should go on: false once the job is
                    // cancelled.
                    return !job.cancelled.load(std::memory_order_relaxed);
                },
                kind);
            lock.lock();
            job.busy = false;
            // The waiter gave up while this thread held the job, so no one else will erase it.
            if (job.abandoned) {
                jobs_.erase(ticket);
                continue;
            }
            job.answer.failure = outcome.failure;
            job.answer.code = outcome.code;
            job.answer.bytes = outcome.bytes;
            job.answer.digest = outcome.digest;
            // A hash that ended in kCancelled leaves done false, so its waiter, which sees
            // cancelled, reports ECANCELED.
            job.done = outcome.failure != platform::FileFailure::kCancelled;
            done_.notify_all();
        }
    }

    const std::string dir_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::unordered_map<uint32_t, Job> jobs_;
    std::deque<uint32_t> queue_;
    uint32_t lastTicket_ = 0;
    bool stopping_ = false;
    platform::DigestKind kind_ = platform::DigestKind::kSha256;
    std::vector<std::thread> threads_;
};

}  // namespace

// The first kind of kDigestPreference that both trees offer is set on both and returned. When they
// share none, it returns kNone and tells neither tree anything.
platform::DigestKind ChooseDigestKind(TreeSource& tree1, TreeSource& tree2) {
    const uint32_t both = tree1.DigestKinds() & tree2.DigestKinds();
    for (platform::DigestKind kind : platform::kDigestPreference) {
        if ((both & platform::DigestBit(kind)) == 0) continue;
        tree1.UseDigest(kind);
        tree2.UseDigest(kind);
        return kind;
    }
    return platform::DigestKind::kNone;
}

std::unique_ptr<TreeSource> MakeLocalTree(const std::string& dir) {
    return std::make_unique<LocalTree>(dir);
}

}  // namespace dolvanik
