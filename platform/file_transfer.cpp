#include "platform/file_transfer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include "platform/beneath.h"
#include "platform/replacement_file.h"
#include "platform/streamed_file.h"
#include "platform/unique_fd.h"

namespace dolvanik::platform {
namespace {

// Writes all of `data` at `offset`.
int WriteAllAt(int fd, const char* data, size_t size, off_t offset) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return 0;
}

// The failure of a copy whose source changed while it was read (it shrank, grew or was
// written): what was read is no copy of the file, and trying again may succeed.
constexpr int kSourceChanged = EAGAIN;

// Copies ranges of bytes from `in` to the same places in `out`. The kernel copies while it will
// (it may share blocks, and the data need not pass through this process); where it refuses
// these two files, the rest goes through a buffer.
class RangeCopy {
  public:
    RangeCopy(int in, int out) : in_(in), out_(out) {}

    // Copies `length` bytes from `offset`, or with `toEnd` all there are from there; `end`
    // receives the offset reached. A source that ends before `length` has changed.
    int Copy(off_t offset, off_t length, bool toEnd, off_t& end) {
        off_t left = length;
        while (toEnd || left > 0) {
            const size_t chunk =
                toEnd ? kBufferSize : static_cast<size_t>(std::min<off_t>(left, off_t{1} << 30));
            if (kernelCopy_ && !toEnd) {
                off_t from = offset, to = offset;
                const ssize_t n = ::copy_file_range(in_, &from, out_, &to, chunk, 0);
                if (n > 0) {
                    offset += n;
                    left -= n;
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                // Refused for these two files (an old kernel, file systems that do not take
                // part), or nothing copied before the end (some file systems say so falsely):
                // the buffer takes over, and its read tells whether the file really ends here.
                if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP &&
                    errno != EINVAL) {
                    return errno;
                }
                kernelCopy_ = false;
            }
            if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
            const ssize_t got = ::pread(in_, buffer_.get(), std::min(chunk, kBufferSize), offset);
            if (got < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (got == 0) {
                if (toEnd) break;
                return kSourceChanged;
            }
            if (int code = WriteAllAt(out_, buffer_.get(), static_cast<size_t>(got), offset)) {
                return code;
            }
            offset += got;
            left -= got;
        }
        end = offset;
        return 0;
    }

  private:
    static constexpr size_t kBufferSize = size_t{1} << 20;
    int in_, out_;
    bool kernelCopy_ = true;
    std::unique_ptr<char[]> buffer_;
};

// Copies the whole content of `in` into `out`, then its mode and times, and flushes it. Only the
// data of the source are copied: its holes (ranges never written) stay holes, so a sparse file
// takes no more room than it did.
int CopyContents(int in, int out, const struct stat& sourceStat) {
    const off_t size = sourceStat.st_size;
    RangeCopy copy(in, out);
    off_t offset = 0;
    while (offset < size) {
        off_t data = ::lseek(in, offset, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO) break;  // nothing but a hole up to the end
            // A file system that cannot tell its holes: all of it is data.
            data = offset;
        } else {
            hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0 || hole > size) hole = size;
        }
        if (data >= size) break;
        if (int code = copy.Copy(data, hole - data, false, offset)) return code;
    }
    // What lies beyond the size the file had when it was opened: nothing for a file that stays
    // as it is, all of the content for one whose size says nothing (such as those of /proc).
    off_t end = size;
    if (int code = copy.Copy(size, 0, true, end)) return code;
    // A hole at the end has no data to write: the length gives it.
    if (::ftruncate(out, end) != 0) return errno;
    // A source written while it was read gives a mixture of old and new, not a copy.
    if (int code = CheckUnchanged(in, sourceStat)) return code;
    return TakeOverStatus(out, sourceStat.st_mode, sourceStat.st_atim, sourceStat.st_mtim);
}

// Whether `source` (a final link taken as what it points to) is a regular file; asking needs no
// right to read it.
int CheckSource(const std::string& source) {
    struct stat st;
    if (::stat(source.c_str(), &st) != 0) return errno;
    return RegularOnly(st);
}

// Copies the open `in` into `temp`, a new file in `dir`, and puts it in place as `leaf` at once
// when it is complete and flushed, replacing what stands there or not.
int CopyInto(int in, const struct stat& sourceStat, ReplacementFile& temp, int dir,
             const std::string& leaf, bool replace) {
    if (int code = temp.Create(dir)) return code;
    if (int code = CopyContents(in, temp.Fd(), sourceStat)) return code;
    return temp.Place(leaf, replace);
}

// Moves `source` as a copy: its content (a link's: the file it leads to) is copied and flushed,
// put in place as `leaf` in `dir` without replacing anything, and only then is the source
// deleted. A move is all or nothing: a source that cannot be deleted takes its copy back.
int MoveByCopy(const std::string& source, int dir, const std::string& leaf) {
    if (int code = CheckCopyTarget(dir, leaf, false)) return code;
    UniqueFd in;
    struct stat sourceStat;
    if (int code = OpenForCopy(source, in, sourceStat)) return code;
    ReplacementFile temp;
    if (int code = CopyInto(in.Get(), sourceStat, temp, dir, leaf, false)) return code;
    int code = SyncDirectory(dir);
    if (code == 0 && ::unlink(source.c_str()) == 0) return 0;
    if (code == 0) code = errno;
    temp.Unplace(leaf);
    return code;
}

// Whether the symbolic link `source`, standing in the directory `dir` instead, would lead to the
// file it leads to now. An absolute link does; a relative one only where its way from the new
// place ends at the same file.
bool LeadsToTheSameFile(const std::string& source, int dir) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(source.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return false;
    target[length] = '\0';
    struct stat now, fromThere;
    // A relative target is taken from `dir`, as the system takes it from the link's directory.
    return ::stat(source.c_str(), &now) == 0 && ::fstatat(dir, target, &fromThere, 0) == 0 &&
           now.st_dev == fromThere.st_dev && now.st_ino == fromThere.st_ino;
}

}  // namespace

int CopyFileReplacing(const std::string& source, const std::string& targetDir,
                      const std::string& name) {
    UniqueFd in;
    struct stat sourceStat;
    if (int code = OpenForCopy(source, in, sourceStat)) return code;
    UniqueFd dir;
    std::string leaf;
    if (int code = OpenParentBeneath(targetDir, name, dir, leaf)) return code;
    if (int code = CheckCopyTarget(dir.Get(), leaf, true)) return code;
    ReplacementFile temp;
    return CopyInto(in.Get(), sourceStat, temp, dir.Get(), leaf, true);
}

int MoveFileNoReplace(const std::string& source, const std::string& targetDir,
                      const std::string& name) {
    if (int code = CheckSource(source)) return code;
    UniqueFd dir;
    std::string leaf;
    if (int code = OpenParentBeneath(targetDir, name, dir, leaf)) return code;
    struct stat sourceLink;
    if (::lstat(source.c_str(), &sourceLink) != 0) return errno;
    // A link renamed into a place from where it leads elsewhere (or nowhere) would no longer
    // read what it read: it goes as a copy of its file.
    if (S_ISLNK(sourceLink.st_mode) && !LeadsToTheSameFile(source, dir.Get())) {
        return MoveByCopy(source, dir.Get(), leaf);
    }
    const int code = RenameNoReplaceAt(AT_FDCWD, source, dir.Get(), leaf);
    // Across file systems, a rename cannot be had.
    if (code != EXDEV) return code;
    return MoveByCopy(source, dir.Get(), leaf);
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
