#include "platform/file_transfer.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dolvanik::platform {
namespace {

// Closes a descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) ==
        0) {
        return 0;
    }
    int code = errno;
    if (code != EINVAL && code != ENOSYS) return code;
    // A file system without the no-replace rename: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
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
int OpenSource(const std::string& source, Descriptor& in, struct stat& sourceStat) {
    if (int code = CheckSource(source)) return code;
    in.fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in.fd < 0) return errno;
    if (::fstat(in.fd, &sourceStat) != 0) return errno;
    return RegularOnly(sourceStat);
}

// Copies `source` into a new temporary file in `targetDir`; on success `temp` names it.
int CopyToTemporary(const std::string& source, const std::string& targetDir, std::string& temp) {
    Descriptor in;
    struct stat sourceStat;
    if (int code = OpenSource(source, in, sourceStat)) return code;

    temp = targetDir + "/.dolvanik-XXXXXX";
    Descriptor out;
    out.fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out.fd < 0) {
        temp.clear();
        return errno;
    }
    int code = CopyContents(in.fd, out.fd, sourceStat);
    // Closed on failure too: a descriptor kept would hold the unlinked file's room for good.
    if (::close(out.fd) != 0 && code == 0) code = errno;
    out.fd = -1;
    if (code != 0) {
        ::unlink(temp.c_str());
        temp.clear();
    }
    return code;
}

}  // namespace

int CopyFileReplacing(const std::string& source, const std::string& target) {
    struct stat targetStat;
    if (::lstat(target.c_str(), &targetStat) == 0) {
        if (S_ISDIR(targetStat.st_mode)) return EISDIR;
        // A file its owner may not write is read-only and stays, whoever copies.
        if (S_ISREG(targetStat.st_mode) && (targetStat.st_mode & S_IWUSR) == 0) return EACCES;
    }
    std::string temp;
    if (int code = CopyToTemporary(source, DirectoryOf(target), temp)) return code;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return code;
    }
    return 0;
}

int MoveFileNoReplace(const std::string& source, const std::string& target) {
    if (int code = CheckSource(source)) return code;
    int code = RenameNoReplace(source, target);
    if (code != EXDEV) return code;
    struct stat targetStat;
    if (::lstat(target.c_str(), &targetStat) == 0) return EEXIST;
    std::string temp;
    if (int copyCode = CopyToTemporary(source, DirectoryOf(target), temp)) return copyCode;
    if (int placeCode = RenameNoReplace(temp, target)) {
        ::unlink(temp.c_str());
        return placeCode;
    }
    // The copy is complete and in place: only now does the source go.
    if (::unlink(source.c_str()) != 0) return errno;
    return 0;
}

int CreateDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

}  // namespace dolvanik::platform
