// The SHA-256 digest of a whole file beneath a tree, with the checks of the local content
// comparison: only a regular file of the size the scan saw, which does not change while it is
// read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "remote/wire.h"

namespace dolvanik::remote {

struct FileOutcome {
    FileFailure failure = FileFailure::kNone;
    int code = 0;       // the system's error number of kOpen and kRead
    int64_t bytes = 0;  // read so far
    std::array<unsigned char, kDigestSize> digest{};  // of the bytes read, when kNone
};

// Reads `name` beneath `rootFd` (links followed only inside the tree) and hashes it. `size`: what
// the scan saw, -1 for any. `each` is given every chunk read and the bytes read so far; when it
// returns false the reading stops as kCancelled.
FileOutcome DigestFile(int rootFd, const std::string& name, int64_t size,
                       const std::function<bool(std::string_view chunk, int64_t done)>& each);

// The SHA-256 digest of `bytes` (for the near end's own checks and the tests).
std::array<unsigned char, kDigestSize> DigestOf(std::string_view bytes);

}  // namespace dolvanik::remote
