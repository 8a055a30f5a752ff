#include "platform/file_digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/beneath.h"
#include "platform/compare_file.h"
#include "platform/unique_fd.h"

namespace dolvanik::platform {
namespace {

// Every 64 MB read, a look at whether the file is still as it was at its open.
constexpr uint64_t kChunksBetweenLooks = (64 << 20) / kDigestChunk;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Hashes the file open as `file`.
FileOutcome DigestOpened(UniqueFd file, int64_t size, const DigestEach& each, DigestKind kind) {
    FileOutcome outcome;
    struct stat atOpen;
    if (::fstat(file.Get(), &atOpen) != 0) {
        outcome.failure = FileFailure::kOpen;
        outcome.code = errno;
        return outcome;
    }
    if (!S_ISREG(atOpen.st_mode)) {
        outcome.failure = FileFailure::kNotRegular;
        return outcome;
    }
    if (size >= 0 && atOpen.st_size != size) {
        outcome.failure = FileFailure::kChanged;
        return outcome;
    }
    Hasher hash(kind);
    if (!hash.Usable()) {
        outcome.failure = FileFailure::kRead;
        outcome.code = ENOMEM;
        return outcome;
    }
    // A larger read-ahead for a file of more than one read; a smaller one is read whole at once.
    if (atOpen.st_size > static_cast<off_t>(kDigestChunk)) {
        ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    // One buffer a thread, kept: tens of thousands of small files then cost no allocation and
    // no clearing of a buffer each.
    thread_local const std::unique_ptr<char[]> buffer =
        std::make_unique_for_overwrite<char[]>(kDigestChunk);
    const int64_t expected = size >= 0 ? size : static_cast<int64_t>(atOpen.st_size);
    uint64_t chunks = 0;
    for (;;) {
        // The read that would only find the end is left out: a file grown meanwhile is told by
        // its size at the end as well.
        if (outcome.bytes == expected && expected > 0) break;
        const ssize_t got = ::read(file.Get(), buffer.get(), kDigestChunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            outcome.failure = FileFailure::kRead;
            outcome.code = errno;
            return outcome;
        }
        if (got == 0) break;
        outcome.bytes += got;
        // A file that grows beyond its size is not what the scan saw; no need to read on.
        if (outcome.bytes > expected) {
            outcome.failure = FileFailure::kChanged;
            return outcome;
        }
        // A file written to in the middle of a long read is told as soon as it is seen, not
        // only at its end.
        struct stat now;
        if (++chunks % kChunksBetweenLooks == 0 &&
            (::fstat(file.Get(), &now) != 0 || !SameFile(atOpen, now))) {
            outcome.failure = FileFailure::kChanged;
            return outcome;
        }
        const std::string_view chunk(buffer.get(), static_cast<size_t>(got));
        hash.Update(chunk);
        if (each && !each(chunk, outcome.bytes)) {
            outcome.failure = FileFailure::kCancelled;
            return outcome;
        }
    }
    // Shorter than it was, or written to while it was read (same size, a new time).
    struct stat atEnd;
    if (outcome.bytes != expected || ::fstat(file.Get(), &atEnd) != 0 || !SameFile(atOpen, atEnd)) {
        outcome.failure = FileFailure::kChanged;
        return outcome;
    }
    outcome.digest = hash.Final();
    return outcome;
}

}  // namespace

FileOutcome DigestFileBeneath(int rootFd, const std::string& name, int64_t size,
                              const DigestEach& each) {
    UniqueFd file;
    // Without blocking: a fifo without a writer would hold the open for ever.
    const int code = OpenBeneath(rootFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY, true, file);
    if (code != 0) {
        FileOutcome outcome;
        outcome.failure = FileFailure::kOpen;
        outcome.code = code;
        return outcome;
    }
    return DigestOpened(std::move(file), size, each, DigestKind::kSha256);
}

FileOutcome DigestFileAt(const std::string& path, int64_t size, const DigestEach& each,
                         DigestKind kind) {
    int fd = -1;
    const int code = OpenToRead(path, nullptr, fd);
    if (code != 0) {
        FileOutcome outcome;
        outcome.failure = FileFailure::kOpen;
        outcome.code = code;
        return outcome;
    }
    return DigestOpened(UniqueFd(fd), size, each, kind);
}

}  // namespace dolvanik::platform
