#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/unique_fd.h"

namespace dolvanik::platform {

WholeFileResult ReadWholeFile(const std::string& path, size_t limit, std::string& content) {
    content.clear();
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.IsOpen()) return {WholeFileOutcome::kFailed, errno};
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return {WholeFileOutcome::kFailed, errno};
    if (!S_ISREG(st.st_mode)) return {WholeFileOutcome::kNotRegular, 0};
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) {
        return {WholeFileOutcome::kTooLarge, 0};
    }
    // One byte more than the size, so that the read that finds the end needs no larger string,
    // and one more than the limit at most, so that a file growing past it is seen.
    std::string text(std::min(static_cast<size_t>(st.st_size), limit) + 1, '\0');
    size_t used = 0;
    for (;;) {
        if (used == text.size()) {
            if (used > limit) return {WholeFileOutcome::kTooLarge, 0};
            text.resize(std::min(used + 65536, limit + 1));  // the file grew
        }
        const ssize_t n = ::read(fd.Get(), text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {WholeFileOutcome::kFailed, errno};
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    if (used > limit) return {WholeFileOutcome::kTooLarge, 0};
    text.resize(used);
    content = std::move(text);
    return {};
}

}  // namespace dolvanik::platform
