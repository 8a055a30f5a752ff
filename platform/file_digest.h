// The SHA-256 digest of a whole file, with the checks of the content comparison: only a regular
// file of the size the scan saw, which does not change while it is read. A pair with a side on
// another machine is compared by the digests of its two files, each hashed where it lives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/any_digest.h"
#include "platform/sha256.h"

namespace dolvanik::platform {

// The bytes of one read while a file is hashed.
inline constexpr size_t kDigestChunk = 256 * 1024;

// Why a digest (or a read that hashes as it goes) did not get to the end of a file; the numbers
// travel in the protocol of a tree's far end.
enum class FileFailure : uint8_t {
    kNone = 0,
    kOpen = 1,        // could not be opened (the error number says why)
    kRead = 2,        // a read failed (the error number says why)
    kNotRegular = 3,  // a directory, a fifo, a device
    kChanged = 4,     // not the size the scan saw, or it changed while it was read
    kCancelled = 5,   // the reading was stopped
};
inline constexpr FileFailure kLastFileFailure = FileFailure::kCancelled;

struct FileOutcome {
    FileFailure failure = FileFailure::kNone;
    int code = 0;        // the system's error number of kOpen and kRead
    int64_t bytes = 0;   // read so far
    AnyDigest digest{};  // of the bytes read, when kNone
};

// Given every chunk read and the bytes read so far; false stops the reading as kCancelled.
using DigestEach = std::function<bool(std::string_view chunk, int64_t done)>;

// Reads `name` beneath `rootFd` (links followed only inside the tree) and hashes it. `size`: what
// the scan saw, -1 for any.
FileOutcome DigestFileBeneath(int rootFd, const std::string& name, int64_t size,
                              const DigestEach& each);
// The same for the file at `path` of this machine, opened as the local content comparison opens
// its files (links followed wherever they lead), with a hash of `kind` (the kind of a manifest
// it is compared with).
FileOutcome DigestFileAt(const std::string& path, int64_t size, const DigestEach& each,
                         DigestKind kind = DigestKind::kSha256);

}  // namespace dolvanik::platform
