#include "platform/directory_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dolvanik::platform {

DirectoryCache::~DirectoryCache() {
    Close();
}

void DirectoryCache::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    dir_.clear();
}

int DirectoryCache::Open(const std::string& path, int flags, int& fd) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash + 1 < path.size()) {
        if (fd_ < 0 || path.compare(0, slash + 1, dir_) != 0) {
            Close();
            // O_PATH: only a handle to look names up in; it asks for no read right.
            fd_ = ::open(path.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fd_ >= 0) dir_.assign(path, 0, slash + 1);
        }
        if (fd_ >= 0) {
            fd = ::openat(fd_, path.c_str() + slash + 1, flags);
            if (fd >= 0) return 0;
        }
    }
    fd = ::open(path.c_str(), flags);
    return fd >= 0 ? 0 : errno;
}

}  // namespace dolvanik::platform
