#include "platform/file_ring.h"

#include <fcntl.h>
#include <liburing.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace dolvanik::platform {
namespace {

// The three steps of reading one file, in the low bits of an entry's user data.
enum Step : unsigned { kOpen = 0, kRead = 1, kClose = 2 };

uint64_t UserData(unsigned slot, Step step) {
    return (static_cast<uint64_t>(slot) << 2) | step;
}

// Whether the ring does all that reading a file needs.
bool CanReadFiles(io_uring& ring) {
    io_uring_probe* probe = io_uring_get_probe_ring(&ring);
    if (probe == nullptr) return false;
    const bool can = io_uring_opcode_supported(probe, IORING_OP_OPENAT) &&
                     io_uring_opcode_supported(probe, IORING_OP_READ) &&
                     io_uring_opcode_supported(probe, IORING_OP_CLOSE);
    io_uring_free_probe(probe);
    return can;
}

}  // namespace

bool IoUringTurnedOff() {
    const char* value = std::getenv("DOLVANIK_NO_IO_URING");
    return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

std::unique_ptr<FileRing> FileRing::Make(unsigned files) {
    if (IoUringTurnedOff() || files == 0) return nullptr;
    auto ring = std::make_unique<io_uring>();
    // Three entries a file; room for all at once.
    if (io_uring_queue_init(files * 4, ring.get(), 0) != 0) return nullptr;
    // The files are opened into slots of the ring's own table, so that the read and the close
    // can follow the open in the same submission. Kernels before 5.19 have no empty table; one
    // of unused entries does the same there.
    bool registered = io_uring_register_files_sparse(ring.get(), files) == 0;
    if (!registered) {
        std::vector<int> unused(files, -1);
        registered = io_uring_register_files(ring.get(), unused.data(), files) == 0;
    }
    if (!registered || !CanReadFiles(*ring)) {
        io_uring_queue_exit(ring.get());
        return nullptr;
    }
    return std::unique_ptr<FileRing>(new FileRing(std::move(ring), files));
}

FileRing::FileRing(std::unique_ptr<io_uring> ring, unsigned files)
    : ring_(std::move(ring)), slots_(files) {}

FileRing::~FileRing() {
    // Whatever is still busy is waited for: the system writes into the callers' buffers.
    while (busy_ > 0 && Collect(true, [](unsigned, int, size_t) {}) == 0) {
    }
    io_uring_queue_exit(ring_.get());
}

void FileRing::Start(unsigned slot, int dirFd, const char* name, char* buffer, size_t count,
                     bool followLinks) {
    Slot& s = slots_[slot];
    s = Slot{3, 0, 0};
    ++busy_;
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    // The ring has room for every file at once, so an entry is always to be had.
    io_uring_sqe* open = io_uring_get_sqe(ring_.get());
    io_uring_prep_openat_direct(open, dirFd, name, flags, 0, slot);
    open->flags |= IOSQE_IO_LINK;
    io_uring_sqe_set_data64(open, UserData(slot, kOpen));
    io_uring_sqe* read = io_uring_get_sqe(ring_.get());
    io_uring_prep_read(read, static_cast<int>(slot), buffer, static_cast<unsigned>(count), 0);
    // Never waits: a fifo with a writer that has written nothing would hold the ring (the ring
    // waits for data even on a file opened without blocking), a device too. A file whose data is
    // not in memory fails with EAGAIN as well: its reading is the caller's.
    read->rw_flags = RWF_NOWAIT;
    // The close follows the read whatever the read gives.
    read->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
    io_uring_sqe_set_data64(read, UserData(slot, kRead));
    io_uring_sqe* close = io_uring_get_sqe(ring_.get());
    io_uring_prep_close_direct(close, slot);
    io_uring_sqe_set_data64(close, UserData(slot, kClose));
    queued_ += 3;
}

int FileRing::Collect(bool wait, const std::function<void(unsigned, int, size_t)>& done) {
    const unsigned waitFor = wait && busy_ > 0 ? 1 : 0;
    if (queued_ > 0 || waitFor > 0) {
        int submitted = 0;
        do {
            submitted = io_uring_submit_and_wait(ring_.get(), waitFor);
        } while (submitted == -EINTR);
        if (submitted < 0 && submitted != -EBUSY && submitted != -EAGAIN) {
            // The ring itself failed: every file still busy fails with it.
            for (unsigned slot = 0; slot < slots_.size(); ++slot) {
                if (slots_[slot].pending > 0) {
                    slots_[slot].pending = 0;
                    --busy_;
                    done(slot, -submitted, 0);
                }
            }
            queued_ = 0;
            return -submitted;
        }
        if (submitted >= 0) queued_ = 0;
    }
    io_uring_cqe* cqe = nullptr;
    unsigned head = 0;
    unsigned seen = 0;
    io_uring_for_each_cqe(ring_.get(), head, cqe) {
        ++seen;
        const uint64_t data = io_uring_cqe_get_data64(cqe);
        const auto slot = static_cast<unsigned>(data >> 2);
        Slot& s = slots_[slot];
        switch (static_cast<Step>(data & 3)) {
            case kOpen:
                s.openResult = cqe->res;
                break;
            case kRead:
                s.readResult = cqe->res;
                break;
            case kClose:
                break;
        }
        if (--s.pending == 0) {
            --busy_;
            // A failed open cancels its read: the open's error is the one to tell.
            const int error = s.openResult < 0   ? -s.openResult
                              : s.readResult < 0 ? -s.readResult
                                                 : 0;
            done(slot, error, error == 0 ? static_cast<size_t>(s.readResult) : 0);
        }
    }
    io_uring_cq_advance(ring_.get(), seen);
    return 0;
}

}  // namespace dolvanik::platform
