#include "platform/file_transfer.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/beneath.h"
#include "platform/unique_fd.h"

namespace dolvanik::platform {
namespace {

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

int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Copies the whole content of `in` into `out`, then its mode and times, and flushes it.
int CopyContents(int in, int out, const struct stat& sourceStat) {
    // The kernel's copy first (it may share blocks or skip the user-space round trip).
    off_t copied = 0;
    for (;;) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (copied == 0 &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            static char buffer[1 << 20];
            for (;;) {
                ssize_t got = ::read(in, buffer, sizeof buffer);
                if (got < 0) {
                    if (errno == EINTR) continue;
                    return errno;
                }
                if (got == 0) break;
                if (int code = WriteAll(out, buffer, static_cast<size_t>(got))) return code;
            }
            break;
        }
        return errno;
    }
    if (::fchmod(out, sourceStat.st_mode & 07777) != 0) return errno;
    struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    if (::futimens(out, times) != 0) return errno;
    if (::fsync(out) != 0) return errno;
    return 0;
}

// Only a regular file is copied or moved.
int RegularOnly(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// Whether `source` (a final link taken as what it points to) is a regular file; asking needs no
// right to read it.
int CheckSource(const std::string& source) {
    struct stat st;
    if (::stat(source.c_str(), &st) != 0) return errno;
    return RegularOnly(st);
}

// Opens `source` for reading; only a regular file is taken. The open never blocks (a fifo would
// wait for a writer for good), and the type is checked again on the open descriptor.
int OpenSource(const std::string& source, UniqueFd& in, struct stat& sourceStat) {
    if (int code = CheckSource(source)) return code;
    in.Reset(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!in.IsOpen()) return errno;
    if (::fstat(in.Get(), &sourceStat) != 0) return errno;
    return RegularOnly(sourceStat);
}

// A name for a temporary file that no user file is likely to bear.
std::string TemporaryName() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device random;
    std::string name = ".dolvanik-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// The file a copy is written into before it takes the target's name, in the target's directory.
// It is unnamed (O_TMPFILE) while it is written, so that nothing is left behind whatever happens
// to the process, and gets a name only when it is complete. Where the file system has no unnamed
// files, it is a named one that is removed again on every way out unless it was put in place.
class Temporary {
  public:
    ~Temporary() {
        if (!name_.empty()) ::unlinkat(dir_, name_.c_str(), 0);
    }

    // Creates the file in `dir`, which must stay open while this object lives.
    int Create(int dir) {
        dir_ = dir;
        fd_.Reset(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (fd_.IsOpen()) return 0;
        const int code = errno;
        // Refused by the file system (or by a kernel that does not know the flag).
        if (code != EOPNOTSUPP && code != EISDIR && code != EINVAL) return code;
        return WithFreeName([&](const std::string& name) {
            fd_.Reset(::openat(dir, name.c_str(),
                               O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!fd_.IsOpen()) return errno;
            name_ = name;
            return 0;
        });
    }

    int Fd() const { return fd_.Get(); }

    // Gives the complete file the name `leaf` in its directory, replacing what stands there or
    // not (EEXIST).
    int Place(const std::string& leaf, bool replace) {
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

    // Takes the file placed under `leaf` away again, if `leaf` still names it.
    void Unplace(const std::string& leaf) {
        struct stat ours, there;
        if (::fstat(fd_.Get(), &ours) == 0 &&
            ::fstatat(dir_, leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            ours.st_dev == there.st_dev && ours.st_ino == there.st_ino) {
            ::unlinkat(dir_, leaf.c_str(), 0);
        }
    }

  private:
    // Calls `attempt` with fresh temporary names while the name is taken (EEXIST).
    template <typename Attempt>
    static int WithFreeName(const Attempt& attempt) {
        for (int i = 0; i < 100; ++i) {
            int code = attempt(TemporaryName());
            if (code != EEXIST) return code;
        }
        return EEXIST;
    }

    // Links the unnamed file under `name`: through its entry in /proc, which needs no privilege,
    // or, without /proc, by its descriptor.
    int Link(const std::string& name) const {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
        if (::linkat(AT_FDCWD, self.c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != ENOENT) return errno;
        return ::linkat(fd_.Get(), "", dir_, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    }

    int dir_ = -1;
    UniqueFd fd_;
    std::string name_;  // the named temporary file's name, while it bears its own
};

// Copies the open `in` into `temp`, a new file in `dir`, and puts it in place as `leaf` at once
// when it is complete and flushed, replacing what stands there or not.
int CopyInto(int in, const struct stat& sourceStat, Temporary& temp, int dir,
             const std::string& leaf, bool replace) {
    if (int code = temp.Create(dir)) return code;
    if (int code = CopyContents(in, temp.Fd(), sourceStat)) return code;
    return temp.Place(leaf, replace);
}

}  // namespace

int CopyFileReplacing(const std::string& source, const std::string& targetDir,
                      const std::string& name) {
    UniqueFd in;
    struct stat sourceStat;
    if (int code = OpenSource(source, in, sourceStat)) return code;
    UniqueFd dir;
    std::string leaf;
    if (int code = OpenParentBeneath(targetDir, name, dir, leaf)) return code;
    struct stat targetStat;
    if (::fstatat(dir.Get(), leaf.c_str(), &targetStat, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(targetStat.st_mode)) return EISDIR;
        // A file its owner may not write is read-only and stays, whoever copies.
        if (S_ISREG(targetStat.st_mode) && (targetStat.st_mode & S_IWUSR) == 0) return EACCES;
    }
    Temporary temp;
    return CopyInto(in.Get(), sourceStat, temp, dir.Get(), leaf, true);
}

int MoveFileNoReplace(const std::string& source, const std::string& targetDir,
                      const std::string& name) {
    if (int code = CheckSource(source)) return code;
    UniqueFd dir;
    std::string leaf;
    if (int code = OpenParentBeneath(targetDir, name, dir, leaf)) return code;
    int code = RenameNoReplaceAt(AT_FDCWD, source, dir.Get(), leaf);
    if (code != EXDEV) return code;
    // Across file systems: copied and flushed, put in place without replacing anything, and only
    // then is the source deleted. A move is all or nothing: a source that cannot be deleted takes
    // its copy back.
    struct stat targetStat;
    if (::fstatat(dir.Get(), leaf.c_str(), &targetStat, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    UniqueFd in;
    struct stat sourceStat;
    if ((code = OpenSource(source, in, sourceStat))) return code;
    Temporary temp;
    if ((code = CopyInto(in.Get(), sourceStat, temp, dir.Get(), leaf, false))) return code;
    if (::unlink(source.c_str()) == 0) return 0;
    code = errno;
    temp.Unplace(leaf);
    return code;
}

int CreateDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int CreateDirectoryBeneath(const std::string& targetDir, const std::string& name) {
    UniqueFd dir;
    std::string leaf;
    if (int code = OpenParentBeneath(targetDir, name, dir, leaf)) return code;
    return ::mkdirat(dir.Get(), leaf.c_str(), 0777) == 0 ? 0 : errno;
}

}  // namespace dolvanik::platform
