/*
 * Keeps one directory open and reuses it while consecutive paths share that directory. Open and
 * Status both go through Hold, which reopens only when the directory part of the path changes.
 * When the relative call fails, they retry with the whole path, so the error returned is the plain
 * call's.
 */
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

size_t DirectoryCache::Hold(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A path with no separator, or one ending in a separator, has no leaf name of its own, so the
    // whole path is used.
    if (slash == std::string::npos || slash + 1 >= path.size()) return std::string::npos;
    if (fd_ < 0 || path.compare(0, slash + 1, dir_) != 0) {
        Close();
        // O_PATH: only a handle to look names up in; it asks for no read right.
        fd_ = ::open(path.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) dir_.assign(path, 0, slash + 1);
    }
    return fd_ >= 0 ? slash + 1 : std::string::npos;
}

int DirectoryCache::Open(const std::string& path, int flags, int& fd) {
    const size_t leaf = Hold(path);
    if (leaf != std::string::npos) {
        fd = ::openat(fd_, path.c_str() + leaf, flags);
        if (fd >= 0) return 0;
    }
    fd = ::open(path.c_str(), flags);
    return fd >= 0 ? 0 : errno;
}

int DirectoryCache::Status(const std::string& path, struct stat& status) {
    const size_t leaf = Hold(path);
    if (leaf != std::string::npos && ::fstatat(fd_, path.c_str() + leaf, &status, 0) == 0) return 0;
    return ::stat(path.c_str(), &status) == 0 ? 0 : errno;
}

}  // namespace dolvanik::platform
