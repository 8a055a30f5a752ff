// Reading a file the user names as a list (of patterns, for example) whole into memory: only a
// regular file of a bounded size is read.
#pragma once

#include <cstddef>
#include <string>

namespace dolvanik::platform {

enum class WholeFileOutcome {
    kRead,
    kNotRegular,  // a directory, a device, a fifo, a socket (or a link to one)
    kTooLarge,    // larger than the limit, or grew past it while it was read
    kFailed,      // the open or a read failed: `code` says why
};

struct WholeFileResult {
    WholeFileOutcome outcome = WholeFileOutcome::kRead;
    int code = 0;  // the system's error number when `outcome` is kFailed
};

// Reads all of `path` into `content` (empty unless it was read) when it is a regular file of at
// most `limit` bytes. The open does not wait and the kind is taken from the opened file, so that
// a fifo without a writer or an endless device such as /dev/zero can neither hold the program
// nor fill its memory.
WholeFileResult ReadWholeFile(const std::string& path, size_t limit, std::string& content);

}  // namespace dolvanik::platform
