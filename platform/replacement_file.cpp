#include "platform/replacement_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace dolvanik::platform {
namespace {

// A name for a temporary file that no user file is likely to bear.
std::string TemporaryName() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device random;
    std::string name = ".dolvanik-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// Calls `attempt` with fresh temporary names while the name is taken (EEXIST).
template <typename Attempt>
int WithFreeName(const Attempt& attempt) {
    for (int i = 0; i < 100; ++i) {
        int code = attempt(TemporaryName());
        if (code != EEXIST) return code;
    }
    return EEXIST;
}

}  // namespace

// Renames without replacing an existing name (EEXIST).
int RenameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
    if (::syscall(SYS_renameat2, fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    int code = errno;
    if (code != EINVAL && code != ENOSYS) return code;
    // A file system without the no-replace rename: a hard link refuses an existing name too.
    if (::linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0) return errno;
    if (::unlinkat(fromDir, from.c_str(), 0) != 0) {
        code = errno;
        ::unlinkat(toDir, to.c_str(), 0);
        return code;
    }
    return 0;
}

ReplacementFile::~ReplacementFile() {
    if (!name_.empty()) ::unlinkat(dir_, name_.c_str(), 0);
}

int ReplacementFile::Create(int dir) {
    dir_ = dir;
    fd_.Reset(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd_.IsOpen()) return 0;
    const int code = errno;
    // Refused by the file system (or by a kernel that does not know the flag).
    if (code != EOPNOTSUPP && code != EISDIR && code != EINVAL) return code;
    return WithFreeName([&](const std::string& name) {
        fd_.Reset(::openat(dir, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                           0600));
        if (!fd_.IsOpen()) return errno;
        name_ = name;
        return 0;
    });
}

int ReplacementFile::Place(const std::string& leaf, bool replace) {
    if (!name_.empty()) {
        int code = 0;
        if (replace) {
            if (::renameat(dir_, name_.c_str(), dir_, leaf.c_str()) != 0) code = errno;
        } else {
            code = RenameNoReplaceAt(dir_, name_, dir_, leaf);
        }
        if (code == 0) name_.clear();
        return code;
    }
    // A link never replaces: to replace, the file is linked under a free name first and that
    // name is renamed over the target.
    int code = Link(leaf);
    if (code != EEXIST || !replace) return code;
    std::string linked;
    code = WithFreeName([&](const std::string& name) {
        linked = name;
        return Link(name);
    });
    if (code != 0) return code;
    if (::renameat(dir_, linked.c_str(), dir_, leaf.c_str()) != 0) {
        code = errno;
        ::unlinkat(dir_, linked.c_str(), 0);
    }
    return code;
}

void ReplacementFile::Unplace(const std::string& leaf) {
    struct stat ours, there;
    if (::fstat(fd_.Get(), &ours) == 0 &&
        ::fstatat(dir_, leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        ours.st_dev == there.st_dev && ours.st_ino == there.st_ino) {
        ::unlinkat(dir_, leaf.c_str(), 0);
    }
}

// Links the unnamed file under `name`: through its entry in /proc, which needs no privilege, or,
// without /proc, by its descriptor.
int ReplacementFile::Link(const std::string& name) const {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
    if (::linkat(AT_FDCWD, self.c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return errno;
    return ::linkat(fd_.Get(), "", dir_, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

}  // namespace dolvanik::platform
