#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace dolvanik::platform {

LockFile::LockFile(std::string path, int waitMs) : path_(std::move(path)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // Never through a link, and the open itself does not wait.
        const int fd = ::open(
            path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        if (fd < 0) return;
        struct stat held;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us removes the file when it is done: a lock on a file that is no
            // longer the one under the name guards nothing, and the open is tried again.
            struct stat named;
            if (::lstat(path_.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                named.st_ino == held.st_ino) {
                fd_ = fd;
                return;
            }
            ::close(fd);
            continue;
        }
        const int code = errno;
        ::close(fd);
        if ((code != EWOULDBLOCK && code != EINTR) || std::chrono::steady_clock::now() > deadline) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

LockFile::~LockFile() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());  // still held: nobody else can have taken the name meanwhile
    ::close(fd_);
}

}  // namespace dolvanik::platform
