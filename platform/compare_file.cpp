#include "platform/compare_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <ext/stdio_filebuf.h>
#include <ios>

#include "platform/deferred_close.h"
#include "platform/directory_cache.h"

namespace dolvanik::platform {
namespace {

// The system's read-ahead without advice, in bytes.
constexpr off_t kDefaultReadAhead = 128 * 1024;

// Opens without blocking (a fifo without a writer would otherwise wait forever), then tells
// whether what was opened is a regular file, and its size. Returns 0 with the descriptor in `fd`,
// or the system's error number.
//
// The descriptor stays non-blocking: a file on disk reads the same either way, but some regular
// files of the kernel's (the message file in /proc) wait for data that may never come. Their
// reads then fail with EAGAIN, a read error like any other, instead of holding the run.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

int OpenForReading(const std::string& path, DirectoryCache* directories, int& fd, bool& regular,
                   int64_t& size) {
    if (const int code = OpenToRead(path, directories, fd)) return code;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        fd = -1;
        return code;
    }
    regular = S_ISREG(st.st_mode);
    size = static_cast<int64_t>(st.st_size);
    // A larger read-ahead helps a file that is longer than the default one; a small file is
    // read whole by the first read anyway, and the advice would cost a system call per file.
    if (regular && st.st_size > kDefaultReadAhead) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

// True when a read that returned `got` of `asked` bytes and left the position at `position`
// reached the end the file's size gave when it was opened. A file the system reports with no
// size (those of the kernel's) is never taken to end so.
bool EndsAtSize(size_t got, size_t asked, int64_t position, int64_t size) {
    return got < asked && size > 0 && position == size;
}

// The standard stream over a descriptor that it owns and closes.
using DescriptorFileBuf = __gnu_cxx::stdio_filebuf<char>;

}  // namespace

StreamFile::StreamFile(const std::string& path, DirectoryCache* directories) {
    int fd = -1;
    if (const int code = OpenForReading(path, directories, fd, regular_, size_)) {
        throw FileException{code};
    }
    // A zero-sized stream buffer: large reads go straight into the caller's buffer.
    buffer_ = std::make_unique<DescriptorFileBuf>(fd, std::ios::in, 0);
}

StreamFile::~StreamFile() = default;

size_t StreamFile::Read(char* buffer, size_t count) {
    if (!regular_ || atEnd_) return 0;
    size_t total = 0;
    while (total < count) {
        errno = 0;
        std::streamsize got = 0;
        size_t asked = count - total;
        // The stream reads until it has all it was asked for or the system returns nothing.
        // Asked for no more than the size says is left, it stops there without the read that
        // would only confirm the end. Only for 2 bytes or more: a request of 1 byte would go
        // through the stream's own buffer, which has no room (it was made without one).
        const int64_t left = size_ - position_;
        const bool toSize = size_ > 0 && left >= 2 && static_cast<uint64_t>(left) < asked;
        if (toSize) asked = static_cast<size_t>(left);
        try {
            got = buffer_->sgetn(buffer + total, static_cast<std::streamsize>(asked));
        } catch (const std::ios_base::failure& e) {
            // Large reads go straight to the system, and the stream throws when it fails.
            throw FileException{e.code().value() != 0 ? e.code().value() : errno};
        }
        if (got > 0) {
            total += static_cast<size_t>(got);
            position_ += got;
            // The stream reads until the system returns nothing: a short count is the end.
            if (static_cast<size_t>(got) < asked) {
                atEnd_ = EndsAtSize(static_cast<size_t>(got), asked, position_, size_);
                break;
            }
            if (toSize) {
                atEnd_ = true;
                break;
            }
            continue;
        }
        // The stream may also report a failed read as the end; the error number tells them
        // apart.
        if (errno != 0 && errno != EINTR) throw FileException{errno};
        if (errno == EINTR) continue;
        break;
    }
    return total;
}

HandleFile::~HandleFile() {
    Close();
}

int HandleFile::Open(const std::string& path, DirectoryCache* directories, DeferredClose* closer) {
    Close();
    closer_ = closer;
    position_ = 0;
    atEnd_ = false;
    return OpenForReading(path, directories, fd_, regular_, size_);
}

int HandleFile::Read(char* buffer, size_t count, size_t& bytesRead) {
    bytesRead = 0;
    if (!regular_ || atEnd_) return 0;
    while (bytesRead < count) {
        size_t asked = count - bytesRead;
        // No more than the size at the open leaves, as StreamFile reads.
        const int64_t left = size_ - position_;
        const bool toSize = size_ > 0 && left >= 0 && static_cast<uint64_t>(left) <= asked;
        if (toSize) asked = static_cast<size_t>(left);
        if (asked == 0) {
            atEnd_ = true;
            break;
        }
        ssize_t got = ::read(fd_, buffer + bytesRead, asked);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        bytesRead += static_cast<size_t>(got);
        position_ += got;
        if (toSize && static_cast<size_t>(got) == asked) {
            atEnd_ = true;
            break;
        }
    }
    return 0;
}

void HandleFile::Close() {
    if (fd_ >= 0 && closer_ != nullptr) {
        closer_->Close(fd_);
    } else if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
}

int OpenToRead(const std::string& path, DirectoryCache* directories, int& fd, bool followLinks) {
    const int flags = kReadFlags | (followLinks ? 0 : O_NOFOLLOW);
    if (directories != nullptr) return directories->Open(path, flags, fd);
    fd = ::open(path.c_str(), flags);
    return fd >= 0 ? 0 : errno;
}

int64_t ThreadWaits() {
    struct rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return static_cast<int64_t>(usage.ru_nvcsw);
}

int ReadUpTo(int fd, char* buffer, size_t count, size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, count);
        if (n >= 0) {
            got = static_cast<size_t>(n);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

FileClock FileClockNow() {
    // The clock the system takes a file's time stamps from: a change after this point gets a
    // stamp at or after it, whatever the tick.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return {static_cast<int64_t>(now.tv_sec), static_cast<int64_t>(now.tv_nsec)};
}

bool UnchangedSince(const std::string& path, DirectoryCache* directories, int64_t size,
                    FileClock since) {
    struct stat st {};
    const int code = directories != nullptr ? directories->Status(path, st)
                                            : (::stat(path.c_str(), &st) == 0 ? 0 : errno);
    if (code != 0 || !S_ISREG(st.st_mode) || static_cast<int64_t>(st.st_size) != size) return false;
    // A file system that keeps whole seconds (or two, as FAT does) stamps a change with the
    // second it began in: then anything stamped within two seconds before counts as changed.
    int64_t seconds = static_cast<int64_t>(st.st_ctim.tv_sec);
    const int64_t nanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
    if (nanoseconds == 0) seconds += 2;
    return seconds < since.seconds || (seconds == since.seconds && nanoseconds < since.nanoseconds);
}

}  // namespace dolvanik::platform
