#include "platform/tree_reader.h"

#include "platform/path.h"

namespace dolvanik::platform {
namespace {

// How far the reader may run ahead: enough to keep it busy, little against the records.
constexpr size_t kMaxQueuedEntries = 50000;

}  // namespace

TreeReader::TreeReader(std::string root, bool withSubdirectories, EnterFilter enter)
    : root_(WithTrailingSeparator(std::move(root))),
      withSubdirectories_(withSubdirectories),
      enter_(std::move(enter)) {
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
}

std::string TreeReader::FullPath(const std::string& relativeDir) const {
    return relativeDir.empty() ? root_ : root_ + relativeDir + kPathSeparator;
}

void TreeReader::Walk(const std::string& relativeDir) {
    if (stop_) return;
    Listing listing{relativeDir, {}};
    listing.errorCode = ListDirectory(FullPath(relativeDir), listing.entries);
    std::vector<std::string> subdirectories;
    if (withSubdirectories_ && listing.errorCode == 0) {
        if (enter_) {
            subdirectories = enter_(relativeDir, listing.entries);
        } else {
            for (const DirEntryInfo& entry : listing.entries) {
                if ((entry.attributes & kAttrDirectory) != 0) subdirectories.push_back(entry.name);
            }
        }
        if (!relativeDir.empty()) {
            for (std::string& sub : subdirectories) sub = relativeDir + kPathSeparator + sub;
        }
    }
    Push(std::move(listing));
    for (const std::string& sub : subdirectories) {
        if (stop_) return;
        Walk(sub);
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

int TreeReader::Take(const std::string& relativeDir, std::vector<DirEntryInfo>& listing) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!outOfOrder_) {
        changed_.wait(lock, [this] { return !queue_.empty() || finished_; });
        if (!queue_.empty() && queue_.front().relativeDir == relativeDir) {
            Listing next = std::move(queue_.front());
            queue_.pop_front();
            queuedEntries_ -= next.entries.size();
            changed_.notify_all();
            listing = std::move(next.entries);
            return next.errorCode;
        }
        // Cannot happen while the scan and the filter agree; the scan stays right regardless.
        outOfOrder_ = true;
        stop_ = true;
        changed_.notify_all();
    }
    lock.unlock();
    return ListDirectory(FullPath(relativeDir), listing);
}

}  // namespace dolvanik::platform
