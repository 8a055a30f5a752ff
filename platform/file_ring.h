// Reading whole files, many at once, through the system's submission ring (io_uring): the system
// opens, reads and closes each file without a system call of its own, so that a run over many
// small files costs few system calls.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

struct io_uring;

namespace dolvanik::platform {

// Whether the environment variable DOLVANIK_NO_IO_URING asks to do without io_uring (set to a
// value other than "" or "0"): to measure and test the ways taken where the system has none.
bool IoUringTurnedOff();

class FileRing {
  public:
    // A ring for `files` files at once. nullptr when the system gives none: a kernel without it
    // (or without opening files through it), a filter of system calls that refuses it, io_uring
    // turned off (/proc/sys/kernel/io_uring_disabled), or IoUringTurnedOff(). The caller then
    // reads each file itself.
    static std::unique_ptr<FileRing> Make(unsigned files);
    ~FileRing();
    FileRing(const FileRing&) = delete;
    FileRing& operator=(const FileRing&) = delete;

    // Starts reading up to `count` bytes of the file `name` (relative to the directory `dirFd`)
    // into `buffer`, in file slot `slot` (below `files`, not busy). Opened as the content
    // comparison opens files (without blocking, never as a terminal); with `followLinks` false
    // a symbolic link is not followed (the file fails with ELOOP). The read takes only what is
    // there at once: a file whose data is not in memory, or a fifo or device with nothing to
    // give, fails with EAGAIN. `name` and `buffer` must stay until the file is done. Nothing goes
    // to the system before Collect.
    void Start(unsigned slot, int dirFd, const char* name, char* buffer, size_t count,
               bool followLinks);
    // Hands the started files to the system and tells `done` of each file that is over: its
    // slot, 0 or the system's error number (of its open, else of its read), and the bytes read.
    // With `wait`, returns only after at least one file is over, when any is busy. Returns 0,
    // or the error number of the ring itself (then no file is busy any more).
    int Collect(bool wait, const std::function<void(unsigned slot, int error, size_t bytes)>& done);
    // Files started and not over.
    unsigned Busy() const { return busy_; }

  private:
    struct Slot {
        int pending = 0;  // completions still to come: the open, the read, the close
        int openResult = 0;
        int readResult = 0;
    };
    FileRing(std::unique_ptr<io_uring> ring, unsigned files);

    std::unique_ptr<io_uring> ring_;
    std::vector<Slot> slots_;
    unsigned busy_ = 0;
    unsigned queued_ = 0;  // entries put in the ring and not yet handed to the system
};

}  // namespace dolvanik::platform
