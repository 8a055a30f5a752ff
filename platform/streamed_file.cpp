#include "platform/streamed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/beneath.h"

namespace dolvanik::platform {
namespace {

bool AllZero(std::string_view bytes) {
    return !bytes.empty() && bytes.front() == '\0' &&
           std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0;
}

// Opens `fd` for reading after `check` has said what stands there: the open never blocks (a fifo
// would wait for a writer for good), and the type is checked again on the open descriptor.
template <typename Open>
int OpenChecked(const Open& open, UniqueFd& fd, struct stat& status) {
    if (const int code = open(O_RDONLY | O_NONBLOCK | O_NOCTTY, fd)) return code;
    if (::fstat(fd.Get(), &status) != 0) return errno;
    return RegularOnly(status);
}

}  // namespace

int RegularOnly(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

int OpenForCopy(const std::string& path, UniqueFd& fd, struct stat& status) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (const int code = RegularOnly(st)) return code;
    return OpenChecked(
        [&](int flags, UniqueFd& opened) {
            opened.Reset(::open(path.c_str(), flags | O_CLOEXEC));
            return opened.IsOpen() ? 0 : errno;
        },
        fd, status);
}

int OpenForCopyBeneath(int rootFd, const std::string& relative, UniqueFd& fd, struct stat& status) {
    UniqueFd node;
    if (const int code = OpenBeneath(rootFd, relative, O_PATH, true, node)) return code;
    struct stat st;
    if (::fstat(node.Get(), &st) != 0) return errno;
    if (const int code = RegularOnly(st)) return code;
    return OpenChecked(
        [&](int flags, UniqueFd& opened) {
            return OpenBeneath(rootFd, relative, flags, true, opened);
        },
        fd, status);
}

int CheckUnchanged(int fd, const struct stat& atOpen) {
    struct stat now;
    if (::fstat(fd, &now) != 0) return errno;
    if (now.st_size != atOpen.st_size || now.st_mtim.tv_sec != atOpen.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != atOpen.st_mtim.tv_nsec) {
        return EAGAIN;
    }
    return 0;
}

int CheckCopyTarget(int dir, const std::string& leaf, bool replace) {
    struct stat targetStat;
    if (::fstatat(dir, leaf.c_str(), &targetStat, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    if (!replace) return EEXIST;
    if (S_ISDIR(targetStat.st_mode)) return EISDIR;
    // A link to a directory stands for that directory: neither it nor the link is touched.
    // (A link to a file is replaced as a file is; nothing is written through it.)
    struct stat linkedStat;
    if (S_ISLNK(targetStat.st_mode) && ::fstatat(dir, leaf.c_str(), &linkedStat, 0) == 0 &&
        S_ISDIR(linkedStat.st_mode)) {
        return EISDIR;
    }
    // A file its owner may not write is read-only and stays, whoever copies.
    if (S_ISREG(targetStat.st_mode) && (targetStat.st_mode & S_IWUSR) == 0) return EACCES;
    return 0;
}

int TakeOverStatus(int fd, mode_t mode, const timespec& accessed, const timespec& modified) {
    if (::fchmod(fd, mode & 07777) != 0) return errno;
    struct timespec times[2] = {accessed, modified};
    if (::futimens(fd, times) != 0) return errno;
    if (::fsync(fd) != 0) return errno;
    return 0;
}

int SyncDirectory(int dir) {
    UniqueFd readable(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A directory the user may write but not read (a drop box) cannot be flushed by that user;
    // the file itself is.
    if (!readable.IsOpen()) return errno == EACCES ? 0 : errno;
    // Some file systems have nothing to flush for a directory and say so.
    if (::fsync(readable.Get()) != 0 && errno != EINVAL) return errno;
    return 0;
}

int StreamedWrite::Begin(UniqueFd parent, const std::string& leaf, bool replace) {
    parent_ = std::move(parent);
    leaf_ = leaf;
    replace_ = replace;
    if (const int code = CheckCopyTarget(parent_.Get(), leaf_, replace_)) return code;
    return temp_.Create(parent_.Get());
}

int StreamedWrite::Write(std::string_view bytes) {
    // The length written at the end makes the hole.
    if (AllZero(bytes)) {
        offset_ += static_cast<off_t>(bytes.size());
        return 0;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(temp_.Fd(), bytes.data(), bytes.size(), offset_);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        offset_ += n;
    }
    return 0;
}

int StreamedWrite::Complete(mode_t mode, const timespec& accessed, const timespec& modified) {
    if (::ftruncate(temp_.Fd(), offset_) != 0) return errno;
    if (const int code = TakeOverStatus(temp_.Fd(), mode, accessed, modified)) return code;
    struct stat placed;
    if (::fstat(temp_.Fd(), &placed) != 0) return errno;
    if (const int code = temp_.Place(leaf_, replace_)) return code;
    device_ = placed.st_dev;
    inode_ = placed.st_ino;
    if (replace_) return 0;
    const int code = SyncDirectory(parent_.Get());
    if (code != 0) TakeBack();
    return code;
}

void StreamedWrite::TakeBack() {
    temp_.Unplace(leaf_);
}

}  // namespace dolvanik::platform
