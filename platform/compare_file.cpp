#include "platform/compare_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ext/stdio_filebuf.h>
#include <ios>

namespace dolvanik::platform {
namespace {

// Opens without blocking (a fifo without a writer would otherwise wait forever), then tells
// whether what was opened is a regular file. Returns 0 with the descriptor in `fd`, or the
// system's error number.
//
// The descriptor stays non-blocking: a file on disk reads the same either way, but some regular
// files of the kernel's (the message file in /proc) wait for data that may never come. Their
// reads then fail with EAGAIN, a read error like any other, instead of holding the run.
int OpenForReading(const std::string& path, int& fd, bool& regular) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        fd = -1;
        return code;
    }
    regular = S_ISREG(st.st_mode);
    if (regular) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

// The standard stream over a descriptor that it owns and closes.
using DescriptorFileBuf = __gnu_cxx::stdio_filebuf<char>;

}  // namespace

StreamFile::StreamFile(const std::string& path) {
    int fd = -1;
    if (const int code = OpenForReading(path, fd, regular_)) throw FileException{code};
    // A zero-sized stream buffer: large reads go straight into the caller's buffer.
    buffer_ = std::make_unique<DescriptorFileBuf>(fd, std::ios::in, 0);
}

StreamFile::~StreamFile() = default;

size_t StreamFile::Read(char* buffer, size_t count) {
    if (!regular_) return 0;
    size_t total = 0;
    while (total < count) {
        errno = 0;
        std::streamsize got = 0;
        try {
            got = buffer_->sgetn(buffer + total, static_cast<std::streamsize>(count - total));
        } catch (const std::ios_base::failure& e) {
            // Large reads go straight to the system, and the stream throws when it fails.
            throw FileException{e.code().value() != 0 ? e.code().value() : errno};
        }
        if (got > 0) {
            total += static_cast<size_t>(got);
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

int HandleFile::Open(const std::string& path) {
    Close();
    return OpenForReading(path, fd_, regular_);
}

int HandleFile::Read(char* buffer, size_t count, size_t& bytesRead) {
    bytesRead = 0;
    if (!regular_) return 0;
    while (bytesRead < count) {
        ssize_t got = ::read(fd_, buffer + bytesRead, count - bytesRead);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        bytesRead += static_cast<size_t>(got);
    }
    return 0;
}

void HandleFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace dolvanik::platform
