#include "platform/tree_reader.h"

#include <system_error>

#include "platform/path.h"

namespace dolvanik::platform {
namespace {

// How far the reader may run ahead: enough to keep it busy, little against the records.
constexpr size_t kMaxQueuedEntries = 50000;
// How far the helpers may list ahead of the walk, in entries of listings not yet taken.
constexpr size_t kMaxAheadEntries = 50000;
// The helpers that list directories ahead of the walk. Listing is mostly the system's work of
// examining each entry, or waiting for the disk to deliver it; directories can be examined side
// by side. Measured on two processors, 200,000 files a side: three helpers took a warm scan from
// 1.2 s to 0.95 s and a cold one from about 6-11 s to 4.5-5 s; one helper gained little, five no
// more than three.
constexpr int kHelpers = 3;

}  // namespace

std::atomic<uint64_t> TreeReader::fallbacks_{0};

TreeReader::TreeReader(std::string root, bool withSubdirectories, EnterFilter enter, Lister list)
    : root_(WithTrailingSeparator(std::move(root))),
      withSubdirectories_(withSubdirectories),
      enter_(std::move(enter)),
      list_(std::move(list)) {
    if (withSubdirectories_) {
        try {
            for (int i = 0; i < kHelpers; ++i) helpers_.emplace_back([this] { ListAhead(); });
        } catch (const std::system_error&) {
            // Fewer helpers, or none: the walk lists what nobody listed ahead.
        }
    }
    thread_ = std::thread([this] {
        Walk(std::string());
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    });
}

TreeReader::~TreeReader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }
    thread_.join();
    for (std::thread& helper : helpers_) helper.join();
}

std::string TreeReader::FullPath(const std::string& relativeDir) const {
    return relativeDir.empty() ? root_ : root_ + relativeDir + kPathSeparator;
}

TreeReader::Listing TreeReader::List(const std::string& relativeDir) const {
    Listing listing;
    listing.relativeDir = relativeDir;
    listing.errorCode = list_ ? list_(relativeDir, listing.entries)
                              : ListDirectory(FullPath(relativeDir), listing.entries);
    return listing;
}

std::vector<std::string> TreeReader::Choose(const std::string& relativeDir,
                                            const std::vector<DirEntryInfo>& entries) const {
    if (!withSubdirectories_) return {};
    return enter_ ? enter_(relativeDir, entries) : SubdirectoryNames(entries);
}

void TreeReader::Walk(const std::string& relativeDir) {
    if (stop_) return;
    Listing listing = Obtain(relativeDir);
    if (listing.errorCode == 0) listing.enter = Choose(relativeDir, listing.entries);
    std::vector<std::string> subdirectories = listing.enter;
    if (!relativeDir.empty()) {
        for (std::string& sub : subdirectories) sub = relativeDir + kPathSeparator + sub;
    }
    Push(std::move(listing));
    if (subdirectories.size() > 1 && !helpers_.empty()) {
        // The first is listed here next; the helpers take the others, in the walk's order,
        // before anything that was waiting already (that comes later in the walk).
        std::lock_guard<std::mutex> lock(mutex_);
        auto at = toList_.begin();
        for (size_t i = 1; i < subdirectories.size(); ++i) {
            ahead_[subdirectories[i]];
            toList_.insert(at, subdirectories[i]);
        }
        changed_.notify_all();
    }
    for (const std::string& sub : subdirectories) {
        if (stop_) return;
        Walk(sub);
    }
}

TreeReader::Listing TreeReader::Obtain(const std::string& relativeDir) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = ahead_.find(relativeDir);
    if (it != ahead_.end()) {
        if (it->second.state == Ahead::State::kWaiting) {
            ahead_.erase(it);  // no helper got to it: listed here; the helpers skip its name
        } else {
            changed_.wait(lock, [&] { return stop_ || it->second.state == Ahead::State::kDone; });
            if (it->second.state != Ahead::State::kDone) return Listing{relativeDir, {}, 0, {}};
            Listing listing = std::move(it->second.listing);
            aheadEntries_ -= listing.entries.size();
            ahead_.erase(it);
            changed_.notify_all();
            return listing;
        }
    }
    lock.unlock();
    return List(relativeDir);
}

void TreeReader::ListAhead() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            return stop_ || (!toList_.empty() && aheadEntries_ < kMaxAheadEntries);
        });
        if (stop_) return;
        const std::string relativeDir = std::move(toList_.front());
        toList_.pop_front();
        auto it = ahead_.find(relativeDir);
        if (it == ahead_.end() || it->second.state != Ahead::State::kWaiting) continue;
        // The element, not the iterator: the walk's insertions may rehash the table meanwhile.
        Ahead& ahead = it->second;
        ahead.state = Ahead::State::kListing;
        lock.unlock();
        Listing listing = List(relativeDir);
        lock.lock();
        // The walk erases only listings that are done, so the element is still there.
        aheadEntries_ += listing.entries.size();
        ahead.listing = std::move(listing);
        ahead.state = Ahead::State::kDone;
        changed_.notify_all();
    }
}

void TreeReader::Push(Listing listing) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock,
                  [this] { return stop_ || queue_.empty() || queuedEntries_ < kMaxQueuedEntries; });
    if (stop_) return;
    queuedEntries_ += listing.entries.size();
    queue_.push_back(std::move(listing));
    changed_.notify_all();
}

int TreeReader::Take(const std::string& relativeDir, std::vector<DirEntryInfo>& listing,
                     std::vector<std::string>& enter) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!outOfOrder_) {
        changed_.wait(lock, [this] { return !queue_.empty() || finished_; });
        if (!queue_.empty() && queue_.front().relativeDir == relativeDir) {
            Listing next = std::move(queue_.front());
            queue_.pop_front();
            queuedEntries_ -= next.entries.size();
            changed_.notify_all();
            listing = std::move(next.entries);
            enter = std::move(next.enter);
            return next.errorCode;
        }
        // A walk that enters exactly what this reader chose never asks out of order; should one
        // ever do, the scan stays right, and the tests, which count these, fail.
        outOfOrder_ = true;
        stop_ = true;
        fallbacks_.fetch_add(1);
        changed_.notify_all();
    }
    lock.unlock();
    Listing direct = List(relativeDir);
    listing = std::move(direct.entries);
    // The choice has no walk of this reader's behind it any more: every subdirectory listed.
    enter.clear();
    if (direct.errorCode == 0 && withSubdirectories_) enter = SubdirectoryNames(listing);
    return direct.errorCode;
}

bool TreeReader::TakeNext(std::string& relativeDir, std::vector<DirEntryInfo>& listing,
                          int& errorCode, std::vector<std::string>& enter) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !queue_.empty() || finished_; });
    if (queue_.empty()) return false;
    Listing next = std::move(queue_.front());
    queue_.pop_front();
    queuedEntries_ -= next.entries.size();
    changed_.notify_all();
    relativeDir = std::move(next.relativeDir);
    listing = std::move(next.entries);
    errorCode = next.errorCode;
    enter = std::move(next.enter);
    return true;
}

}  // namespace dolvanik::platform
