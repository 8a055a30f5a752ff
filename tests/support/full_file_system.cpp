/*
 * Mounts a 16 KiB tmpfs on a fresh temporary directory and fills it until writes fail, so tests
 * see a full disk; any failure is kept as Reason() instead of thrown.
 */
#include "tests/support/full_file_system.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dolvanik::test {

FullFileSystem::FullFileSystem() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/dolvanik-full-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        reason_ = std::string("no temporary directory: ") + std::strerror(errno);
        return;
    }
    mountPoint_ = pattern;
    // Other users may write into it: tests run the program as an unprivileged user too.
    if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=16k,mode=1777") != 0) {
        reason_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
        return;
    }
    path_ = mountPoint_ + "/";
    const int fd = ::open((path_ + "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'f');
    // Whole blocks first, then single bytes, so even a partly used last block is filled.
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    while (fd >= 0 && ::write(fd, block.data(), 1) > 0) {
    }
    if (fd >= 0) ::close(fd);
}

// path_ is set only after a successful mount, so it decides whether to unmount before the
// directory is removed.
FullFileSystem::~FullFileSystem() {
    if (!path_.empty()) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    if (!mountPoint_.empty()) ::rmdir(mountPoint_.c_str());
}

}  // namespace dolvanik::test
