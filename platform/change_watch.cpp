#include "platform/change_watch.h"

#include <liburing.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/file_ring.h"

namespace dolvanik::platform {
namespace {

// What leaves a note: a file of the directory written, cut, given other rights or times,
// created, removed or renamed; the directory itself removed or moved.
constexpr uint32_t kNoted = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                            IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

// File systems whose every change passes through this machine's kernel, and so leaves a note.
bool ChangesPassHere(const std::string& dir) {
    struct statfs fs {};
    if (::statfs(dir.c_str(), &fs) != 0) return false;
    for (const unsigned long magic : {
             0xEF53ul,      // ext2, ext3, ext4
             0x58465342ul,  // xfs
             0x9123683Eul,  // btrfs
             0x01021994ul,  // tmpfs
             0x858458F6ul,  // ramfs
             0xF2F52010ul,  // f2fs
             0x2FC12FC1ul,  // zfs
             0xCA451A4Eul,  // bcachefs
             0x3153464Aul,  // jfs
             0x52654973ul,  // reiserfs
             0x794C7630ul,  // overlayfs
             0x4D44ul,      // fat
             0x2011BAB0ul,  // exfat
             0x5346544Eul,  // ntfs
             0x482Bul,      // hfs+
             0x15013346ul,  // udf
             0x9660ul,      // iso9660
             0x73717368ul,  // squashfs
             0xE0F5E1E2ul,  // erofs
         }) {
        if (static_cast<unsigned long>(fs.f_type) == magic) return true;
    }
    return false;
}

}  // namespace

ChangeWatch::ChangeWatch() {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || IoUringTurnedOff()) return;
    // The ring tells of notes waiting without a system call: a look is a read of memory.
    auto ring = std::make_unique<io_uring>();
    if (io_uring_queue_init(4, ring.get(), 0) != 0) return;
    ring_ = std::move(ring);
    ArmRing();
    if (!armed_) {
        io_uring_queue_exit(ring_.get());
        ring_.reset();
    }
}

ChangeWatch::~ChangeWatch() {
    if (ring_) io_uring_queue_exit(ring_.get());
    if (fd_ >= 0) ::close(fd_);
}

void ChangeWatch::ArmRing() {
    io_uring_sqe* sqe = io_uring_get_sqe(ring_.get());
    if (sqe == nullptr) return;
    io_uring_prep_poll_multishot(sqe, fd_, POLLIN);
    armed_ = io_uring_submit(ring_.get()) == 1;
}

int ChangeWatch::Watch(const std::string& dir) {
    if (fd_ < 0 || !ChangesPassHere(dir)) return -1;
    const int watch = ::inotify_add_watch(fd_, dir.c_str(), kNoted | IN_ONLYDIR);
    if (watch < 0) return -1;
    // The same directory twice (both sides in one) is one watch, held twice.
    ++notes_[watch].uses;
    return watch;
}

void ChangeWatch::Unwatch(int watch) {
    auto it = notes_.find(watch);
    if (it == notes_.end() || --it->second.uses > 0) return;
    notes_.erase(it);
    ::inotify_rm_watch(fd_, watch);
}

void ChangeWatch::Drain() {
    if (!ring_) {
        ReadNotes();
        return;
    }
    bool waiting = false;
    io_uring_cqe* cqe = nullptr;
    unsigned head = 0;
    unsigned seen = 0;
    io_uring_for_each_cqe(ring_.get(), head, cqe) {
        ++seen;
        waiting = true;
        if ((cqe->flags & IORING_CQE_F_MORE) == 0) armed_ = false;
    }
    io_uring_cq_advance(ring_.get(), seen);
    if (waiting) ReadNotes();
    if (!armed_) {
        ArmRing();
        // Without the ring's word, every look reads.
        if (!armed_) {
            io_uring_queue_exit(ring_.get());
            ring_.reset();
        }
        ReadNotes();
    }
}

void ChangeWatch::ReadNotes() {
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) ++losses_;
            auto it = notes_.find(event->wd);
            if (it == notes_.end()) continue;  // a watch let go
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) != 0) {
                it->second.directory = true;
            } else if (event->len > 0) {
                it->second.names.emplace(event->name);
            }
        }
    }
}

bool ChangeWatch::Changed(int watch, std::string_view name) {
    Drain();
    auto it = notes_.find(watch);
    if (it == notes_.end() || it->second.directory) return true;
    return !it->second.names.empty() && it->second.names.count(std::string(name)) != 0;
}

void ChangeWatch::Forget(int watch, std::string_view name) {
    auto it = notes_.find(watch);
    if (it != notes_.end() && !it->second.names.empty()) it->second.names.erase(std::string(name));
}

}  // namespace dolvanik::platform
