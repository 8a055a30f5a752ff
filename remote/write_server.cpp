/*
 * Serves the write side of a session: making directories, removing files, asking a name's kind,
 * writing files in and fetching files out, all beneath rootFd_. Handle decodes one frame and
 * answers it through send_. Writes are held in writes_ and advanced frame by frame on the caller's
 * thread, with a running hash checked at kWriteEnd. Each fetch runs on its own thread, sending
 * only as many bytes as the credit granted through kFetchCredit allows. Cancel stops writes and
 * fetches, and End, which the destructor calls, also joins every fetch thread.
 */
#include "remote/write_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/beneath.h"
#include "platform/path.h"
#include "platform/sha256.h"
#include "platform/streamed_file.h"
#include "platform/unique_fd.h"
#include "remote/write_wire.h"

namespace dolvanik::remote {
namespace {

// The bytes a write may have on their way before the far end has written them: as a read's
// window, enough to keep a link of some distance busy.
constexpr uint32_t kWriteWindow = 4 * 1024 * 1024;
// Writes and fetches one session may have open at once; the copy has one of each.
constexpr size_t kMaxWrites = 64;
constexpr size_t kMaxFetches = 16;

// The directory that holds `name` beneath `rootFd`, links followed within the tree (as a file
// is read), and the name's last component.
int OpenHolder(int rootFd, const std::string& name, platform::UniqueFd& parent, std::string& leaf) {
    // Trailing separators are skipped first. For "a/b/", end is 3, the split is at 1, the leaf is
    // "b", and the holder opened is "a/".
    size_t end = name.size();
    while (end > 0 && name[end - 1] == platform::kPathSeparator) --end;
    const size_t split = name.rfind(platform::kPathSeparator, end == 0 ? 0 : end - 1);
    const size_t leafStart = split == std::string::npos ? 0 : split + 1;
    leaf = name.substr(leafStart, end - leafStart);
    // A name with no last component, or one ending in ".", names a directory and not a file that
    // could be replaced or removed.
    if (leaf.empty() || leaf == ".") return EISDIR;
    if (leaf == "..") return EXDEV;
    if (leaf.find('\0') != std::string::npos) return EINVAL;
    // The holder is opened as an O_PATH directory, following links within the tree. It serves only
    // as the base for the *at calls.
    return platform::OpenBeneath(rootFd, name.substr(0, leafStart), O_PATH | O_DIRECTORY, true,
                                 parent);
}

// Removes `name` while it is the file `device`/`inode` (0, 0: whatever it is).
int RemoveBeneath(int rootFd, const std::string& name, uint64_t device, uint64_t inode) {
    platform::UniqueFd parent;
    std::string leaf;
    if (const int code = OpenHolder(rootFd, name, parent, leaf)) return code;
    // A nonzero pair removes the name only while it is still that file. If the name now leads to
    // another file, EAGAIN is returned and nothing is removed.
    if (device != 0 || inode != 0) {
        platform::UniqueFd node;
        if (const int code = platform::OpenBeneath(rootFd, name, O_PATH, true, node)) return code;
        struct stat st;
        if (::fstat(node.Get(), &st) != 0) return errno;
        if (st.st_dev != device || st.st_ino != inode) return EAGAIN;
    }
    // A flags value of 0 makes unlinkat refuse a directory.
    return ::unlinkat(parent.Get(), leaf.c_str(), 0) == 0 ? 0 : errno;
}

int MakeDirectoryBeneath(int rootFd, const std::string& name) {
    platform::UniqueFd parent;
    std::string leaf;
    if (const int code = platform::OpenParentBeneathAt(rootFd, name, parent, leaf)) return code;
    // 0777 is reduced by the process umask.
    return ::mkdirat(parent.Get(), leaf.c_str(), 0777) == 0 ? 0 : errno;
}

std::string_view DigestBytes(const platform::Digest& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

}  // namespace

// One open write. head gives the mode and times that Complete applies at the end, and hash covers
// every byte accepted so far.
struct WriteServer::Write {
    platform::StreamedWrite file;
    FileHead head;
    platform::Sha256 hash;
};

// Shared by Handle and a fetch thread. credit is guarded by mutex and raised by kFetchCredit. stop
// asks the thread to end, and finished tells Handle that it can be joined.
struct WriteServer::Fetch {
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t credit = 0;
    std::thread thread;
};

WriteServer::WriteServer(int rootFd, Sender send) : rootFd_(rootFd), send_(std::move(send)) {}

WriteServer::~WriteServer() {
    End();
}

bool WriteServer::Answer(Message type, uint32_t id, int code) {
    FrameWriter frame(type, id);
    frame.I32(code);
    return send_(frame.Finish());
}

// Sends kFetchHead, then kFetchData frames as credit allows, then kFetchEnd with the byte count
// and the digest of what was sent.
void WriteServer::RunFetch(uint32_t id, Fetch& fetch, const std::string& name) {
    platform::UniqueFd file;
    struct stat atOpen {};
    int code = platform::OpenForCopyBeneath(rootFd_, name, file, atOpen);
    {
        FrameWriter head(kFetchHead, id);
        head.I32(code);
        PutHead(head, code == 0 ? FileHeadOf(atOpen) : FileHead());
        // On an open failure, or when sending fails, only the head goes out.
        if (!send_(head.Finish()) || code != 0) return;
    }
    ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    platform::Sha256 hash;
    int64_t bytes = 0;
    std::vector<char> buffer(kDataChunk);
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            code = errno;
            break;
        }
        if (got == 0) {
            // At end of file the result is nonzero if the file changed since it was opened, even
            // though every byte was sent.
            code = platform::CheckUnchanged(file.Get(), atOpen);
            break;
        }
        {
            // Only as far as the near end has room for.
            std::unique_lock<std::mutex> lock(fetch.mutex);
            fetch.changed.wait(lock, [&] {
                return fetch.stop.load() || fetch.credit >= static_cast<uint64_t>(got);
            });
            // A stopped fetch ends without kFetchEnd.
            if (fetch.stop.load()) return;
            // Credit is charged per chunk read. With a window of 4 MiB and chunks of kDataChunk,
            // the thread waits once the unanswered chunks would exceed what is left.
            fetch.credit -= static_cast<uint64_t>(got);
        }
        const std::string_view chunk(buffer.data(), static_cast<size_t>(got));
        hash.Update(chunk);
        bytes += got;
        FrameWriter data(kFetchData, id);
        data.Text(chunk);
        if (!send_(data.Finish())) return;
    }
    FrameWriter end(kFetchEnd, id);
    end.I32(code).I64(bytes).Raw(DigestBytes(hash.Final()));
    send_(end.Finish());
}

// Returns false, with error set, only for a frame whose fields do not decode or whose type is
// unknown. Failures of the file system are sent as answers instead.
bool WriteServer::Handle(Frame& frame, std::string& error) {
    FieldReader fields(frame.fields);
    auto malformed = [&] {
        error =
            "a request of type " + std::to_string(static_cast<int>(frame.type)) + " is not valid";
        return false;
    };
    const uint32_t id = frame.id;
    // The switch is on the raw byte, since the type may hold a value outside Message.
    switch (static_cast<uint8_t>(frame.type)) {
        case static_cast<uint8_t>(kMakeDirectory): {
            const std::string name(fields.Text());
            if (!fields.Complete()) return malformed();
            Answer(kWriteAnswer, id, MakeDirectoryBeneath(rootFd_, name));
            return true;
        }
        case static_cast<uint8_t>(kRemove): {
            const std::string name(fields.Text());
            const uint64_t device = fields.U64();
            const uint64_t inode = fields.U64();
            if (!fields.Complete()) return malformed();
            Answer(kWriteAnswer, id, RemoveBeneath(rootFd_, name, device, inode));
            return true;
        }
        case static_cast<uint8_t>(kKind): {
            const std::string name(fields.Text());
            if (!fields.Complete()) return malformed();
            FrameWriter answer(kKindAnswer, id);
            // The error field is always 0 here, and the kind itself carries the outcome.
            answer.I32(0).U8(static_cast<uint8_t>(platform::KindBeneathAt(rootFd_, name)));
            send_(answer.Finish());
            return true;
        }
        case static_cast<uint8_t>(kFetch): {
            std::string name(fields.Text());
            const uint32_t window = fields.U32();
            if (!fields.Complete()) return malformed();
            // Fetches that have ended leave their threads to be joined.
            for (auto it = fetches_.begin(); it != fetches_.end();) {
                if (it->second->finished.load()) {
                    it->second->thread.join();
                    it = fetches_.erase(it);
                } else {
                    ++it;
                }
            }
            // A full table or a reused id gets only a head with EMFILE, and no thread is started.
            if (fetches_.size() >= kMaxFetches || fetches_.count(id) != 0) {
                FrameWriter head(kFetchHead, id);
                head.I32(EMFILE);
                PutHead(head, FileHead());
                send_(head.Finish());
                return true;
            }
            auto fetch = std::make_shared<Fetch>();
            // Never less than one chunk, or the fetch could not send at all.
            fetch->credit = std::max<uint64_t>(window, kDataChunk);
            Fetch& running = *fetch;
            fetches_[id] = fetch;
            // The thread holds a reference to the Fetch. The shared pointer in fetches_ keeps the
            // Fetch alive until the thread is joined, here on a later kFetch or in End.
            running.thread = std::thread([this, id, &running, name = std::move(name)] {
                RunFetch(id, running, name);
                running.finished = true;
            });
            return true;
        }
        case static_cast<uint8_t>(kFetchCredit): {
            const uint32_t bytes = fields.U32();
            if (!fields.Complete()) return malformed();
            auto it = fetches_.find(id);
            // Credit for an id with no fetch is ignored.
            if (it != fetches_.end()) {
                std::lock_guard<std::mutex> lock(it->second->mutex);
                it->second->credit += bytes;
                it->second->changed.notify_all();
            }
            return true;
        }
        case static_cast<uint8_t>(kWriteBegin): {
            const std::string name(fields.Text());
            const bool replace = fields.U8() != 0;
            auto write = std::make_unique<Write>();
            // The frame is fully decoded before any file is touched.
            if (!TakeHead(fields, write->head) || !fields.Complete()) return malformed();
            int code = 0;
            if (writes_.size() >= kMaxWrites || writes_.count(id) != 0) {
                code = EMFILE;
            } else {
                platform::UniqueFd parent;
                std::string leaf;
                code = platform::OpenParentBeneathAt(rootFd_, name, parent, leaf);
                if (code == 0) code = write->file.Begin(std::move(parent), leaf, replace);
            }
            FrameWriter answer(kWriteReady, id);
            answer.I32(code).U32(kWriteWindow);
            // Only a write that began is kept. Otherwise its Write is dropped when this case ends,
            // and kWriteReady carries the code.
            if (code == 0) writes_[id] = std::move(write);
            send_(answer.Finish());
            return true;
        }
        case static_cast<uint8_t>(kWriteData): {
            const std::string_view bytes = fields.Text();
            if (!fields.Complete()) return malformed();
            // A write that failed or was given up: its last bytes may still come.
            auto it = writes_.find(id);
            if (it == writes_.end()) return true;
            Write& write = *it->second;
            if (const int code = write.file.Write(bytes)) {
                // Told at once, so that the near end sends no more; the temporary goes.
                writes_.erase(it);
                FrameWriter done(kWriteDone, id);
                done.I32(code).U64(0).U64(0);
                send_(done.Finish());
                return true;
            }
            // The hash is updated only after a successful write, so it matches what is on disk.
            write.hash.Update(bytes);
            FrameWriter credit(kWriteCredit, id);
            // Each successful frame returns its size as credit, which frees that much of the
            // window.
            credit.U32(static_cast<uint32_t>(bytes.size()));
            send_(credit.Finish());
            return true;
        }
        case static_cast<uint8_t>(kWriteEnd): {
            const std::string_view sent = fields.Raw(kDigestSize);
            const int64_t bytes = fields.I64();
            if (!fields.Complete()) return malformed();
            auto it = writes_.find(id);
            if (it == writes_.end()) return true;
            // The write is taken out of the table before it is checked, so it is gone whatever the
            // outcome.
            std::unique_ptr<Write> write = std::move(it->second);
            writes_.erase(it);
            const platform::Digest digest = write->hash.Final();
            int code = 0;
            // Both the byte count and the digest must match the sender's. Otherwise the file is
            // not completed, and kDigestMismatch is answered.
            if (bytes != write->file.Written() ||
                std::memcmp(sent.data(), digest.data(), kDigestSize) != 0) {
                code = kDigestMismatch;
            } else {
                code = write->file.Complete(write->head.mode, write->head.accessed,
                                            write->head.modified);
            }
            FrameWriter done(kWriteDone, id);
            // Device and inode are sent only on success. kRemove takes the same pair to remove
            // only this file.
            done.I32(code)
                .U64(code == 0 ? write->file.Device() : 0)
                .U64(code == 0 ? write->file.Inode() : 0);
            send_(done.Finish());
            return true;
        }
        case static_cast<uint8_t>(kAbort):
            if (!fields.Complete()) return malformed();
            // An abort with id 0 is accepted and does nothing.
            if (id != 0) Cancel(id);
            return true;
        default:
            error = "a request of unknown type " + std::to_string(static_cast<int>(frame.type));
            return false;
    }
}

void WriteServer::Cancel(uint32_t id) {
    // Id 0 drops every write. The erase that follows then finds nothing.
    if (id == 0) writes_.clear();
    writes_.erase(id);
    for (auto& [fetchId, fetch] : fetches_) {
        if (id != 0 && fetchId != id) continue;
        // The mutex is taken before notifying. A thread that checked its wait condition before
        // stop was set is therefore already waiting and gets the wakeup.
        fetch->stop = true;
        std::lock_guard<std::mutex> lock(fetch->mutex);
        fetch->changed.notify_all();
    }
}

// Stopped fetches are joined before the table is cleared, so no thread outlives the Fetch it
// refers to or this server.
void WriteServer::End() {
    Cancel(0);
    for (auto& [id, fetch] : fetches_) {
        if (fetch->thread.joinable()) fetch->thread.join();
    }
    fetches_.clear();
}

}  // namespace dolvanik::remote
