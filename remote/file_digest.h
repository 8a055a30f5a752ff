// The SHA-256 digest of a whole file beneath the far end's tree (platform/file_digest.h), in the
// names the far end's code uses.
#pragma once

#include <string>

#include "platform/file_digest.h"
#include "remote/wire.h"

namespace dolvanik::remote {

using platform::DigestOf;
using platform::FileOutcome;

// Reads `name` beneath `rootFd` (links followed only inside the tree) and hashes it. `size`: what
// the scan saw, -1 for any. `each` is given every chunk read and the bytes read so far; when it
// returns false the reading stops as kCancelled.
inline FileOutcome DigestFile(int rootFd, const std::string& name, int64_t size,
                              const platform::DigestEach& each) {
    return platform::DigestFileBeneath(rootFd, name, size, each);
}

}  // namespace dolvanik::remote
