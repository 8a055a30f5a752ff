#include "engine/side_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <unordered_map>

#include "platform/change_watch.h"
#include "platform/directory_cache.h"
#include "platform/file_ring.h"

namespace dolvanik {

void SideReader::Start(unsigned, const std::string&, char*, size_t) {}

void SideReader::Collect(bool, const std::function<void(unsigned, int, size_t)>&) {}

void SideReader::Follow(size_t, const std::string&) {}

void SideReader::Release(size_t) {}

namespace {

// Files read at once by one reader through the ring.
constexpr unsigned kRingFiles = 15;

class LocalReader final : public SideReader {
  public:
    explicit LocalReader(std::string dir) : dir_(std::move(dir)) {}
    ~LocalReader() override {
        Close();
        ring_.reset();  // waits for what it still reads
        if (rootFd_ >= 0) ::close(rootFd_);
    }

    int Open(const std::string& name, bool followLinks) override {
        Close();
        return platform::OpenToRead(Path(name), &directories_, fd_, followLinks);
    }

    int Read(char* buffer, size_t count, size_t& got) override {
        return platform::ReadUpTo(fd_, buffer, count, got);
    }

    void Close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    unsigned Slots() override {
        if (!ringTried_) {
            ringTried_ = true;
            rootFd_ = ::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (rootFd_ >= 0) ring_ = platform::FileRing::Make(kRingFiles);
        }
        return ring_ ? kRingFiles : 0;
    }

    void Start(unsigned slot, const std::string& name, char* buffer, size_t count) override {
        ring_->Start(slot, rootFd_, name.c_str(), buffer, count, false);
    }

    void Collect(bool wait, const std::function<void(unsigned, int, size_t)>& done) override {
        ring_->Collect(wait, done);
    }

    void Follow(size_t pair, const std::string& name) override {
        if (!watch_) watch_ = std::make_unique<platform::ChangeWatch>();
        const size_t slash = name.rfind('/');
        const std::string_view relativeDir = slash == std::string::npos
                                                 ? std::string_view()
                                                 : std::string_view(name).substr(0, slash + 1);
        // The pairs of a directory mostly follow each other: the same directory as the last
        // pair's costs no look-up.
        if (lastWatched_ == nullptr || release_.empty() || relativeDir != lastDir_) {
            std::string dir = dir_;
            dir.append(relativeDir);
            auto [it, added] = watches_.try_emplace(dir);
            if (added) it->second.watch = watch_->Watch(dir);
            lastWatched_ = &it->second;
            lastDir_.assign(relativeDir);
            release_.emplace_back(pair, std::move(dir));
        }
        lastWatched_->last = pair;
        release_.back().first = pair;
        followed_.push_back({pair, lastWatched_->watch, watch_->LossesSeen()});
    }

    void Release(size_t pair) override {
        // Each entry of release_ stands for a run of pairs in one directory, by its last pair.
        while (!release_.empty() && release_.front().first < pair) {
            auto it = watches_.find(release_.front().second);
            if (it != watches_.end() && it->second.last == release_.front().first) {
                if (it->second.watch >= 0) watch_->Unwatch(it->second.watch);
                if (lastWatched_ == &it->second) lastWatched_ = nullptr;
                watches_.erase(it);
            }
            release_.pop_front();
        }
        while (!followed_.empty() && followed_.front().pair < pair) followed_.pop_front();
    }

    bool UnchangedSince(size_t pair, std::string_view name, int64_t size, platform::FileClock since,
                        bool linkFree) override {
        // A file read without following a link, in a watched directory that has no note of it,
        // is what was read: nothing need be asked. A note may be of a change before the reading;
        // the file's status tells. (A change to the file a link leads to leaves its note
        // elsewhere.)
        if (linkFree && watch_ && !followed_.empty() && pair >= followed_.front().pair &&
            pair - followed_.front().pair < followed_.size()) {
            const Followed& followed = followed_[pair - followed_.front().pair];
            if (followed.pair == pair && followed.watch >= 0) {
                const size_t slash = name.rfind('/');
                const std::string_view leaf =
                    slash == std::string_view::npos ? name : name.substr(slash + 1);
                // Changed takes in the notes first, losses among them.
                const bool changed = watch_->Changed(followed.watch, leaf);
                if (!changed && watch_->LossesSeen() == followed.losses) return true;
                if (changed) watch_->Forget(followed.watch, leaf);
            }
        }
        return platform::UnchangedSince(Path(name), &directories_, size, since);
    }

  private:
    const std::string& Path(std::string_view name) {
        path_.assign(dir_).append(name);
        return path_;
    }

    const std::string dir_;
    std::string path_;
    // The directory of the last file, held open: the files of a pair's directory follow each
    // other, so each is looked up by its own name only.
    platform::DirectoryCache directories_;
    int fd_ = -1;

    // Reading through the ring: the files are opened relative to the side's directory.
    bool ringTried_ = false;
    int rootFd_ = -1;
    std::unique_ptr<platform::FileRing> ring_;

    // The directories watched for the pairs followed: their watch, and the last pair in each.
    struct Watched {
        int watch = -1;
        size_t last = 0;
    };
    struct Followed {
        size_t pair;
        int watch;
        uint64_t losses;  // the watch's losses when the pair was followed
    };
    std::unique_ptr<platform::ChangeWatch> watch_;
    std::unordered_map<std::string, Watched> watches_;
    std::deque<std::pair<size_t, std::string>> release_;  // (last pair, directory) by pair
    Watched* lastWatched_ = nullptr;  // the last pair's directory, as `lastDir_` names it
    std::string lastDir_;
    std::deque<Followed> followed_;  // by pair, one each
};

}  // namespace

std::unique_ptr<SideReader> MakeLocalReader(const std::string& dir) {
    return std::make_unique<LocalReader>(dir);
}

}  // namespace dolvanik
