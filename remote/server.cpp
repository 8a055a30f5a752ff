#include "remote/server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/exclusion_filter.h"
#include "engine/walk_rules.h"
#include "platform/beneath.h"
#include "platform/dir_search.h"
#include "platform/path.h"
#include "platform/tree_reader.h"
#include "platform/unique_fd.h"
#include "remote/file_digest.h"
#include "remote/wire.h"
#include "remote/write_server.h"
#include "remote/write_wire.h"

namespace dolvanik::remote {
namespace {

using Clock = std::chrono::steady_clock;

// The most pattern text one session takes: four lists of the largest size --exclude-from reads.
constexpr size_t kMaxPatternBytes = 4 * kMaxPatternFileBytes;
// How often a long digest tells the near end how far it is.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
// Small answers wait in the outbox, at most this long or until it holds this much, so that the
// answers of many pairs cross the link, and ssh at both ends, in one write; the near end asks
// far enough ahead not to wait for them.
constexpr auto kBatchDelay = std::chrono::milliseconds(5);
constexpr size_t kOutboxBytes = 32 * 1024;

AppSettings TakenBy(uint8_t filter) {
    AppSettings settings;
    settings.Archiv = (filter & kTakeArchive) != 0;
    settings.RDOnly = (filter & kTakeReadOnly) != 0;
    settings.Hidden = (filter & kTakeHidden) != 0;
    settings.System = (filter & kTakeSystem) != 0;
    settings.Normal = (filter & kTakeNormal) != 0;
    return settings;
}

// A request at work, until its last answer is sent.
struct Request {
    std::atomic<bool> stop{false};  // cancelled by the near end, or the session ends
    std::mutex mutex;
    std::condition_variable changed;
    // The bytes a read may still send; the entries a walk may send in all (kWalk, kCredit).
    uint64_t credit = 0;
};

class Server {
  public:
    Server(int input, int output, const ServeOptions& options)
        : input_(input), output_(output), options_(options) {}

    int Run(std::string& error);

  private:
    // Sends `frame` at once, after what waits in the outbox; false when the near end is gone.
    bool Send(std::string& frame);
    // Puts `frame` in the outbox, which goes out when it is full, when the work runs out, with
    // the next frame sent at once, or by the clock.
    bool SendSoon(std::string& frame);
    // Sends what waits in the outbox.
    void Flush();
    // With sendMutex_ held.
    bool Write(std::string_view bytes);
    bool WriteOutbox();
    void SendDone(uint32_t id, int code, std::string_view message = {});
    // The listing of `dir` with the names the near end leaves out already left out, in frames;
    // the count of entries sent.
    size_t SendListing(uint32_t id, const std::string& dir, int code,
                       std::vector<platform::DirEntryInfo>& entries, uint8_t filter,
                       const ExclusionFilter* exclusions, const std::atomic<bool>& stop);
    // The subdirectories the walk enters of `dir`, in frames.
    bool SendEntered(uint32_t id, const std::string& dir, const std::vector<std::string>& enter);
    // False (with `error` set) when the frame is not valid or comes out of turn.
    bool Handle(Frame& frame, std::string& error);
    std::shared_ptr<Request> Register(uint32_t id);
    void Unregister(uint32_t id);
    void Queue(std::function<void()> job);
    void Work();
    // Sends the outbox when its time has come, and a sign of life when nothing else was sent
    // for a while.
    void SendByClock();
    void Walk(uint32_t id, std::shared_ptr<Request> request, uint8_t switches, uint8_t filter,
              std::shared_ptr<const ExclusionFilter> exclusions,
              std::shared_ptr<const Dir1Subdirectories> dir1);
    void List(uint32_t id, std::shared_ptr<Request> request, std::string dir, uint8_t filter,
              const ExclusionFilter* exclusions);
    void Stat(uint32_t id, std::string name);
    void Digest(uint32_t id, std::shared_ptr<Request> request, std::string name, int64_t size,
                bool sendBytes);
    // Waits for the walk before, which the patterns and subdirectories of the next one would
    // change under its feet.
    void FinishWalk();
    void End();

    const int input_;
    const int output_;
    const ServeOptions options_;

    std::mutex sendMutex_;
    std::condition_variable clockChanged_;  // with sendMutex_
    Clock::time_point lastSent_;
    std::string outbox_;
    Clock::time_point outboxSince_;  // when its first frame came
    std::atomic<bool> ending_{false};

    platform::UniqueFd root_;
    bool opened_ = false;
    // The patterns and directory 1's subdirectories gathered for the next walk; a walk takes
    // them, and its patterns stay those of the listings asked for after it.
    std::shared_ptr<ExclusionFilter> exclusions_ = std::make_shared<ExclusionFilter>();
    std::shared_ptr<const ExclusionFilter> walkExclusions_;
    size_t patternBytes_ = 0;
    std::shared_ptr<Dir1Subdirectories> dir1_ = std::make_shared<Dir1Subdirectories>();
    // What a copy or a move asks of the tree (write_server.h), once it is open.
    std::unique_ptr<WriteServer> writes_;

    std::mutex workMutex_;
    std::condition_variable workChanged_;
    std::deque<std::function<void()>> queue_;
    std::unordered_map<uint32_t, std::shared_ptr<Request>> active_;
    std::vector<std::thread> workers_;
    std::thread walker_;
    std::thread clock_;
};

bool Server::Write(std::string_view bytes) {
    if (SendAll(output_, bytes) != 0) {
        // The near end is gone: everything stops.
        ending_ = true;
        clockChanged_.notify_all();
        return false;
    }
    lastSent_ = Clock::now();
    return true;
}

bool Server::WriteOutbox() {
    const bool sent = Write(outbox_);
    outbox_.clear();
    return sent;
}

bool Server::Send(std::string& frame) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (ending_.load()) return false;
    if (outbox_.empty()) return Write(frame);
    outbox_ += frame;
    return WriteOutbox();
}

bool Server::SendSoon(std::string& frame) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (ending_.load()) return false;
    if (outbox_.empty()) {
        outboxSince_ = Clock::now();
        clockChanged_.notify_one();
    }
    outbox_ += frame;
    return outbox_.size() < kOutboxBytes || WriteOutbox();
}

void Server::Flush() {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (!ending_.load() && !outbox_.empty()) WriteOutbox();
}

void Server::SendDone(uint32_t id, int code, std::string_view message) {
    FrameWriter frame(Message::kDone, id);
    frame.I32(code).Text(message);
    Send(frame.Finish());
}

size_t Server::SendListing(uint32_t id, const std::string& dir, int code,
                           std::vector<platform::DirEntryInfo>& entries, uint8_t filter,
                           const ExclusionFilter* exclusions, const std::atomic<bool>& stop) {
    if (exclusions != nullptr && !exclusions->Empty()) {
        DropExcluded(*exclusions, dir, entries, [&stop] { return stop.load(); });
    }
    const AppSettings taken = TakenBy(filter);
    size_t next = 0;
    size_t sent = 0;
    do {
        FrameWriter frame(Message::kListing, id);
        frame.Text(dir).I32(code);
        const size_t moreAt = frame.Size();
        frame.U8(0);
        const size_t countAt = frame.Size();
        frame.U32(0);
        uint32_t count = 0;
        for (; next < entries.size(); ++next) {
            const platform::DirEntryInfo& entry = entries[next];
            if ((entry.attributes & platform::kAttrDirectory) == 0 &&
                !FileIsTaken(entry.attributes, taken)) {
                continue;
            }
            if (frame.Size() + 4 + entry.name.size() + 24 > kMaxFrame) break;
            frame.Text(entry.name)
                .U32(entry.attributes)
                .U32(entry.lastWriteNanoseconds)
                .I64(entry.size)
                .I64(entry.lastWriteTime);
            ++count;
        }
        frame.PatchU8(moreAt, next < entries.size() ? 1 : 0);
        frame.PatchU32(countAt, count);
        sent += count;
        if (!SendSoon(frame.Finish())) break;
    } while (next < entries.size());
    return sent;
}

bool Server::SendEntered(uint32_t id, const std::string& dir,
                         const std::vector<std::string>& enter) {
    size_t next = 0;
    do {
        FrameWriter frame(Message::kEntered, id);
        frame.Text(dir);
        const size_t moreAt = frame.Size();
        frame.U8(0);
        const size_t countAt = frame.Size();
        frame.U32(0);
        uint32_t count = 0;
        for (; next < enter.size(); ++next) {
            if (count > 0 && frame.Size() + 4 + enter[next].size() > kMaxFrame) break;
            frame.Text(enter[next]);
            ++count;
        }
        frame.PatchU8(moreAt, next < enter.size() ? 1 : 0);
        frame.PatchU32(countAt, count);
        if (!SendSoon(frame.Finish())) return false;
    } while (next < enter.size());
    return true;
}

std::shared_ptr<Request> Server::Register(uint32_t id) {
    auto request = std::make_shared<Request>();
    std::lock_guard<std::mutex> lock(workMutex_);
    active_[id] = request;
    return request;
}

void Server::Unregister(uint32_t id) {
    std::lock_guard<std::mutex> lock(workMutex_);
    active_.erase(id);
}

void Server::Queue(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(workMutex_);
    queue_.push_back(std::move(job));
    workChanged_.notify_one();
}

void Server::Work() {
    std::unique_lock<std::mutex> lock(workMutex_);
    for (;;) {
        workChanged_.wait(lock, [this] { return ending_.load() || !queue_.empty(); });
        if (ending_.load()) return;
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        job();
        lock.lock();
        // No more work for now: nothing would join the answers waiting in the outbox soon.
        if (queue_.empty()) {
            lock.unlock();
            Flush();
            lock.lock();
        }
    }
}

void Server::SendByClock() {
    std::unique_lock<std::mutex> lock(sendMutex_);
    const auto interval = std::chrono::milliseconds(options_.keepAliveMilliseconds);
    while (!ending_.load()) {
        const auto now = Clock::now();
        if (!outbox_.empty() && now >= outboxSince_ + kBatchDelay) {
            WriteOutbox();
        } else if (now >= lastSent_ + interval) {
            FrameWriter frame(Message::kKeepAlive, 0);
            Write(frame.Finish());
        } else {
            clockChanged_.wait_until(
                lock, outbox_.empty() ? lastSent_ + interval
                                      : std::min(lastSent_ + interval, outboxSince_ + kBatchDelay));
        }
    }
}

void Server::Walk(uint32_t id, std::shared_ptr<Request> request, uint8_t switches, uint8_t filter,
                  std::shared_ptr<const ExclusionFilter> exclusions,
                  std::shared_ptr<const Dir1Subdirectories> dir1) {
    {
        // The enter filter is that of the scan at the near end, so that this walk reads the
        // directories in the order the scan will ask for them, and no others.
        platform::TreeReader::EnterFilter enter =
            SubdirectoriesEntered((switches & kWalkOnlyPaired) != 0 ? dir1.get() : nullptr,
                                  exclusions.get(), &request->stop);
        const int rootFd = root_.Get();
        std::atomic<bool>* stop = &request->stop;
        platform::TreeReader reader(
            std::string(), (switches & kWalkSubdirectories) != 0, std::move(enter),
            [rootFd, stop](const std::string& dir, std::vector<platform::DirEntryInfo>& entries) {
                return platform::ListDirectoryBeneath(rootFd, dir, entries, stop);
            });
        std::string dir;
        std::vector<platform::DirEntryInfo> entries;
        std::vector<std::string> entered;
        int code = 0;
        uint64_t sent = 0;  // entries of listings sent, each listing one more
        while (!request->stop.load() && reader.TakeNext(dir, entries, code, entered)) {
            {
                // Only as far ahead as the near end holds listings.
                std::unique_lock<std::mutex> lock(request->mutex);
                request->changed.wait(
                    lock, [&] { return request->stop.load() || sent < request->credit; });
                if (request->stop.load()) break;
            }
            sent +=
                SendListing(id, dir, code, entries, filter, exclusions.get(), request->stop) + 1;
            // The walk's choice goes with the listing, so that the scan at the near end enters
            // what was read here and the decision is made in one place.
            if (!SendEntered(id, dir, entered)) break;
        }
    }  // the reader's threads have ended before the walk says it is done
    Unregister(id);
    SendDone(id, request->stop.load() ? ECANCELED : 0);
}

void Server::FinishWalk() {
    // The near end cancels a walk it no longer wants before it asks for another, so this is a
    // walk at its end.
    if (walker_.joinable()) walker_.join();
}

void Server::List(uint32_t id, std::shared_ptr<Request> request, std::string dir, uint8_t filter,
                  const ExclusionFilter* exclusions) {
    std::vector<platform::DirEntryInfo> entries;
    const int code = platform::ListDirectoryBeneath(root_.Get(), dir, entries, &request->stop);
    SendListing(id, dir, code, entries, filter, exclusions, request->stop);
    Unregister(id);
    SendDone(id, request->stop.load() ? ECANCELED : 0);
}

void Server::Stat(uint32_t id, std::string name) {
    platform::UniqueFd node;
    int code = platform::OpenBeneath(root_.Get(), name, O_PATH, true, node);
    struct stat st {};
    if (code == 0 && ::fstat(node.Get(), &st) != 0) code = errno;
    platform::DirEntryInfo info;
    if (code == 0) {
        const size_t slash = name.find_last_of(platform::kPathSeparator);
        info.name = slash == std::string::npos ? name : name.substr(slash + 1);
        platform::DescribeEntry(st, info);
    }
    FrameWriter frame(Message::kStatAnswer, id);
    frame.I32(code)
        .U32(info.attributes)
        .U32(info.lastWriteNanoseconds)
        .I64(info.size)
        .I64(info.lastWriteTime);
    Send(frame.Finish());
}

void Server::Digest(uint32_t id, std::shared_ptr<Request> request, std::string name, int64_t size,
                    bool sendBytes) {
    auto lastProgress = Clock::now();
    const FileOutcome outcome =
        DigestFile(root_.Get(), name, size, [&](std::string_view chunk, int64_t done) {
            if (request->stop.load()) return false;
            if (sendBytes) {
                // Only as far as the near end has room for.
                std::unique_lock<std::mutex> lock(request->mutex);
                request->changed.wait(
                    lock, [&] { return request->stop.load() || request->credit >= chunk.size(); });
                if (request->stop.load()) return false;
                request->credit -= chunk.size();
                lock.unlock();
                FrameWriter frame(Message::kData, id);
                frame.Text(chunk);
                return Send(frame.Finish());
            }
            if (Clock::now() - lastProgress >= kProgressInterval) {
                lastProgress = Clock::now();
                FrameWriter frame(Message::kProgress, id);
                frame.I64(done);
                return SendSoon(frame.Finish());
            }
            return true;
        });
    Unregister(id);
    FrameWriter frame(sendBytes ? Message::kReadEnd : Message::kDigestAnswer, id);
    frame.U8(static_cast<uint8_t>(outcome.failure))
        .I32(outcome.code)
        .I64(outcome.bytes)
        .Raw(std::string_view(reinterpret_cast<const char*>(outcome.digest.data()),
                              kDigestSize));  // zeros when the file was not read to its end
    if (sendBytes) {
        Send(frame.Finish());
    } else {
        SendSoon(frame.Finish());
    }
}

bool Server::Handle(Frame& frame, std::string& error) {
    FieldReader fields(frame.fields);
    auto malformed = [&] {
        error =
            "a request of type " + std::to_string(static_cast<int>(frame.type)) + " is not valid";
        return false;
    };
    if (!opened_ && frame.type != Message::kOpen && frame.type != Message::kCancel) {
        error = "the first request must name the tree to serve";
        return false;
    }
    switch (frame.type) {
        case Message::kOpen: {
            const std::string root(fields.Text());
            if (!fields.Complete()) return malformed();
            if (opened_) {
                error = "a session serves one tree only";
                return false;
            }
            int code = 0;
            if (root.find('\0') != std::string::npos) {
                code = EINVAL;
            } else {
                // The root itself is the user's choice and may lie behind links; from here on
                // nothing is reached but beneath it.
                root_.Reset(
                    ::open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                if (!root_.IsOpen()) code = errno;
            }
            opened_ = code == 0;
            if (opened_) {
                writes_ = std::make_unique<WriteServer>(
                    root_.Get(), [this](std::string& frame) { return Send(frame); });
            }
            FrameWriter answer(Message::kOpened, frame.id);
            answer.I32(code);
            Send(answer.Finish());
            if (code != 0) opened_ = false;
            return true;
        }
        case Message::kPatterns: {
            const uint8_t form = fields.U8();
            std::vector<std::string> patterns;
            std::string_view lines;
            size_t bytes = 0;
            if (form == 0) {
                const uint32_t count = fields.U32();
                // Each pattern takes at least its length: a count beyond the frame is garbage.
                if (count > fields.Left() / 4) return malformed();
                for (uint32_t i = 0; i < count; ++i) {
                    patterns.emplace_back(fields.Text());
                    bytes += patterns.back().size();
                }
            } else if (form == 1) {
                lines = fields.Text();
                bytes = lines.size();
            } else {
                return malformed();
            }
            if (!fields.Complete()) return malformed();
            FinishWalk();
            if (patternBytes_ + bytes > kMaxPatternBytes) {
                SendDone(frame.id, EFBIG);
                return true;
            }
            patternBytes_ += bytes;
            std::string message;
            const bool valid = form == 0 ? exclusions_->Add(patterns, message)
                                         : exclusions_->AddLines(lines, message);
            SendDone(frame.id, valid ? 0 : EINVAL, message);
            return true;
        }
        case Message::kSubdirectories: {
            const uint32_t count = fields.U32();
            if (count > fields.Left() / 8) return malformed();
            FinishWalk();
            for (uint32_t i = 0; i < count && fields.Ok(); ++i) {
                std::vector<std::string>& names = (*dir1_)[std::string(fields.Text())];
                const uint32_t n = fields.U32();
                if (n > fields.Left() / 4) return malformed();
                for (uint32_t k = 0; k < n; ++k) names.emplace_back(fields.Text());
            }
            if (!fields.Complete()) return malformed();
            SendDone(frame.id, 0);
            return true;
        }
        case Message::kWalk: {
            const uint8_t switches = fields.U8();
            const uint8_t filter = fields.U8();
            const uint32_t window = fields.U32();
            if (!fields.Complete()) return malformed();
            FinishWalk();
            std::shared_ptr<Request> request = Register(frame.id);
            request->credit = std::max<uint32_t>(window, 1);
            walkExclusions_ = exclusions_;
            std::shared_ptr<const Dir1Subdirectories> dir1 = dir1_;
            // The next walk gathers its own.
            exclusions_ = std::make_shared<ExclusionFilter>();
            patternBytes_ = 0;
            dir1_ = std::make_shared<Dir1Subdirectories>();
            walker_ = std::thread(
                [this, id = frame.id, request, switches, filter, exclusions = walkExclusions_,
                 dir1] { Walk(id, request, switches, filter, exclusions, dir1); });
            return true;
        }
        case Message::kList: {
            std::string dir(fields.Text());
            const uint8_t filter = fields.U8();
            if (!fields.Complete()) return malformed();
            std::shared_ptr<Request> request = Register(frame.id);
            // The patterns of the last walk, or those gathered when there was none.
            std::shared_ptr<const ExclusionFilter> exclusions =
                walkExclusions_ ? walkExclusions_ : exclusions_;
            Queue(
                [this, id = frame.id, request, dir = std::move(dir), filter, exclusions]() mutable {
                    List(id, request, std::move(dir), filter, exclusions.get());
                });
            return true;
        }
        case Message::kStat: {
            std::string name(fields.Text());
            if (!fields.Complete()) return malformed();
            Queue([this, id = frame.id, name = std::move(name)]() mutable {
                Stat(id, std::move(name));
            });
            return true;
        }
        case Message::kDigest:
        case Message::kRead: {
            const bool read = frame.type == Message::kRead;
            std::string name(fields.Text());
            const int64_t size = fields.I64();
            const uint32_t window = read ? fields.U32() : 0;
            if (!fields.Complete()) return malformed();
            std::shared_ptr<Request> request = Register(frame.id);
            // Never less than one chunk, or the read could not send at all.
            request->credit = std::max<uint64_t>(window, kDataChunk);
            Queue([this, id = frame.id, request, name = std::move(name), size, read]() mutable {
                Digest(id, request, std::move(name), size, read);
            });
            return true;
        }
        case Message::kCredit: {
            const uint32_t bytes = fields.U32();
            if (!fields.Complete()) return malformed();
            std::lock_guard<std::mutex> lock(workMutex_);
            auto it = active_.find(frame.id);
            if (it != active_.end()) {
                std::lock_guard<std::mutex> requestLock(it->second->mutex);
                it->second->credit += bytes;
                it->second->changed.notify_all();
            }
            return true;
        }
        case Message::kCancel: {
            if (!fields.Complete()) return malformed();
            if (writes_) writes_->Cancel(frame.id);
            std::lock_guard<std::mutex> lock(workMutex_);
            for (auto& [id, request] : active_) {
                if (frame.id != 0 && id != frame.id) continue;
                request->stop = true;
                std::lock_guard<std::mutex> requestLock(request->mutex);
                request->changed.notify_all();
            }
            return true;
        }
        default:
            if (writes_ && IsWriteRequest(frame.type)) return writes_->Handle(frame, error);
            error = "a request of unknown type " + std::to_string(static_cast<int>(frame.type));
            return false;
    }
}

void Server::End() {
    {
        std::lock_guard<std::mutex> lock(workMutex_);
        ending_ = true;
        queue_.clear();
        for (auto& [id, request] : active_) {
            request->stop = true;
            std::lock_guard<std::mutex> requestLock(request->mutex);
            request->changed.notify_all();
        }
        workChanged_.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        clockChanged_.notify_all();
    }
    if (writes_) writes_->End();
    for (std::thread& worker : workers_) worker.join();
    if (walker_.joinable()) walker_.join();
    if (clock_.joinable()) clock_.join();
}

int Server::Run(std::string& error) {
    const std::string greeting = Greeting(options_.programVersion);
    if (const int code = SendAll(output_, greeting); code != 0) {
        error = "cannot answer the near end: " + std::string(std::strerror(code));
        return 2;
    }
    lastSent_ = Clock::now();
    FrameParser parser;
    bool greeted = false;
    int workers = options_.workers;
    if (workers <= 0) {
        // Digests of several files at once keep the disk and the processors busy while the
        // answers travel; more than a few only make the disk seek.
        workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2U, 4U));
    }
    std::vector<char> buffer(1 << 16);
    int result = 0;
    for (;;) {
        const ssize_t got = ::read(input_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) {
                error = "cannot read from the near end: " + std::string(std::strerror(errno));
                result = 2;
            } else if (!parser.Empty() || !greeted) {
                error = "the near end ended the connection in the middle of a request";
                result = greeted ? 2 : 0;
            }
            break;
        }
        if (ending_.load()) break;  // the near end no longer takes answers
        parser.Append(buffer.data(), static_cast<size_t>(got));
        if (!greeted) {
            uint32_t version = 0;
            std::string program;
            std::string what;
            const FrameParser::Result state = parser.Greeting(version, program, what);
            if (state == FrameParser::Result::kNeedMore) continue;
            if (state == FrameParser::Result::kGarbage) {
                error = "the near end does not speak dolvanik's protocol";
                result = 2;
                break;
            }
            if (version != kProtocolVersion) {
                // The near end has our greeting too and tells its user; it can read no frame of
                // ours, so none is sent.
                error = "the near end (" + program + ") speaks protocol version " +
                        std::to_string(version) + ", this one version " +
                        std::to_string(kProtocolVersion) + "; install the same version of " +
                        "dolvanik on both machines";
                result = 2;
                break;
            }
            greeted = true;
            for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
            clock_ = std::thread([this] { SendByClock(); });
        }
        Frame frame;
        std::string what;
        bool fault = false;
        for (;;) {
            const FrameParser::Result state = parser.Next(frame, what);
            if (state == FrameParser::Result::kNeedMore) break;
            if (state == FrameParser::Result::kGarbage) {
                error = "a frame from the near end is not valid";
                fault = true;
                break;
            }
            if (!Handle(frame, error)) {
                fault = true;
                break;
            }
        }
        if (fault) {
            FrameWriter fatal(Message::kFatal, 0);
            fatal.Text(error);
            Send(fatal.Finish());
            result = 2;
            break;
        }
    }
    End();
    return result;
}

}  // namespace

int Serve(int input, int output, const ServeOptions& options, std::string& error) {
    Server server(input, output, options);
    return server.Run(error);
}

}  // namespace dolvanik::remote
