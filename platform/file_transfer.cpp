#include "platform/file_transfer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/beneath.h"
#include "platform/replacement_file.h"
#include "platform/unique_fd.h"

namespace dolvanik::platform {
namespace {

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

// Copies the open `in` into `temp`, a new file in `dir`, and puts it in place as `leaf` at once
// when it is complete and flushed, replacing what stands there or not.
int CopyInto(int in, const struct stat& sourceStat, ReplacementFile& temp, int dir,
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
    ReplacementFile temp;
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
    ReplacementFile temp;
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
