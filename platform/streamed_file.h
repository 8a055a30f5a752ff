// A copy whose two ends are on two machines: the file's bytes are read as a stream at one end and
// written as one at the other, each end keeping the rules of the local copy
// (platform/file_transfer.h), which uses the same checks: only a regular file is read, and
// opening it never blocks; a file that changes while it is read fails (EAGAIN); the target is
// entered beneath its tree without following a link, written into an unnamed temporary and put in
// place only when complete; a read-only target is kept and a move never replaces. Every call
// returns 0 or the system's error number.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

#include "platform/replacement_file.h"
#include "platform/unique_fd.h"

namespace dolvanik::platform {

// 0 for a regular file; EISDIR for a directory, EINVAL for a fifo, socket or device.
int RegularOnly(const struct stat& st);

// Opens the file `path` to read a copy of it, links followed as the local copy follows them; its
// status at the open into `status`. Asking what it is needs no right to read it; what is no
// regular file is never opened.
int OpenForCopy(const std::string& path, UniqueFd& fd, struct stat& status);
// The same for `relative` beneath the directory open as `rootFd`, links followed only as long as
// they stay beneath it (platform/beneath.h).
int OpenForCopyBeneath(int rootFd, const std::string& relative, UniqueFd& fd, struct stat& status);

// EAGAIN when the file open as `fd` is not what it was at its open (`atOpen`): another size or
// last-write time. What was read of it then is no copy of it.
int CheckUnchanged(int fd, const struct stat& atOpen);

// Whether a copy may write `leaf` in the directory `dir`. `replace`: an existing file is
// replaced, unless it is read-only (EACCES, whoever copies) or a directory or a link to one
// (EISDIR); a link to a file is replaced as a file is, never written through. Without `replace`
// (a move) nothing that stands there is replaced (EEXIST).
int CheckCopyTarget(int dir, const std::string& leaf, bool replace);

// Takes over the source's permission bits and times into the copy open as `fd`, and flushes it.
int TakeOverStatus(int fd, mode_t mode, const timespec& accessed, const timespec& modified);

// Flushes the names in the directory `dir` (a descriptor for use with the *at calls), so that a
// file just put in place keeps its name whatever happens next.
int SyncDirectory(int dir);

// A copy written from a stream of bytes.
class StreamedWrite {
  public:
    // Begins the copy as `leaf` in `parent` (entered beneath its tree by OpenParentBeneath):
    // the target is checked (CheckCopyTarget) and the unnamed temporary made beside it.
    int Begin(UniqueFd parent, const std::string& leaf, bool replace);
    // The next bytes of the file. A block of zeros is not written but left as a hole.
    int Write(std::string_view bytes);
    int64_t Written() const { return offset_; }
    // Gives the complete file its permission bits and times, flushes it and puts it in place
    // (without `replace` not over anything, and its directory flushed: a move's source may then
    // go). `device` and `inode` name the file placed.
    int Complete(mode_t mode, const timespec& accessed, const timespec& modified);
    dev_t Device() const { return device_; }
    ino_t Inode() const { return inode_; }
    // Takes the placed file away again, if its name still names it (a move whose source stays).
    void TakeBack();

  private:
    UniqueFd parent_;  // open while the temporary lives
    std::string leaf_;
    bool replace_ = true;
    ReplacementFile temp_;
    off_t offset_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace dolvanik::platform
