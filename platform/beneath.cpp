#include "platform/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/path.h"

namespace dolvanik::platform {
namespace {

bool IsLinkAt(int dir, const std::string& name) {
    struct stat st;
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Whether `relative` may be looked up at all: no NUL byte (the system would see a shorter name)
// and not absolute.
int CheckRelative(const std::string& relative) {
    if (relative.find('\0') != std::string::npos) return EINVAL;
    if (!relative.empty() && relative[0] == kPathSeparator) return EXDEV;
    return 0;
}

// Cleared once the system has refused openat2 itself: every later open takes the component walk.
std::atomic<bool> g_haveOpenat2{true};

}  // namespace

int OpenBeneathByComponents(int rootFd, const std::string& relative, int flags, UniqueFd& fd) {
    if (const int code = CheckRelative(relative); code != 0) return code;
    int at = rootFd;
    UniqueFd step;
    size_t start = 0;
    std::string leaf = ".";
    for (;;) {
        const size_t next = relative.find(kPathSeparator, start);
        std::string component = relative.substr(start, next - start);
        start = next == std::string::npos ? relative.size() : next + 1;
        // The last non-empty component is the one opened with `flags`.
        const bool last = relative.find_first_not_of(kPathSeparator, start) == std::string::npos;
        if (component == "..") return EXDEV;
        if (component.empty() || component == ".") {
            if (last) break;
            continue;
        }
        if (last) {
            leaf = std::move(component);
            break;
        }
        const int opened =
            ::openat(at, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (opened < 0) {
            const int code = errno;
            return (code == ENOTDIR && IsLinkAt(at, component)) ? ELOOP : code;
        }
        step.Reset(opened);
        at = step.Get();
    }
    const int opened = ::openat(at, leaf.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) {
        const int code = errno;
        // O_PATH with O_NOFOLLOW opens the link itself: refused below as well.
        return (code == ENOTDIR && IsLinkAt(at, leaf)) ? ELOOP : code;
    }
    fd.Reset(opened);
    if ((flags & O_PATH) != 0) {
        struct stat st;
        if (::fstat(fd.Get(), &st) == 0 && S_ISLNK(st.st_mode)) {
            fd.Reset();
            return ELOOP;
        }
    }
    return 0;
}

int OpenBeneath(int rootFd, const std::string& relative, int flags, bool followLinks,
                UniqueFd& fd) {
    if (const int code = CheckRelative(relative); code != 0) return code;
    if (g_haveOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        if (!followLinks) how.resolve |= RESOLVE_NO_SYMLINKS;
        const char* name = relative.empty() ? "." : relative.c_str();
        long opened = -1;
        // EAGAIN: a rename elsewhere in the tree raced with the lookup; it is tried again.
        for (int attempt = 0; attempt < 16; ++attempt) {
            opened = ::syscall(SYS_openat2, rootFd, name, &how, sizeof how);
            if (opened >= 0 || (errno != EINTR && errno != EAGAIN)) break;
        }
        if (opened >= 0) {
            fd.Reset(static_cast<int>(opened));
            return 0;
        }
        const int code = errno;
        // ENOSYS: an older system; EPERM: perhaps a sandbox that filters the call out, which the
        // plainest call of all tells apart from a file the system refuses.
        if (code != ENOSYS && code != EPERM) return code;
        if (code == EPERM) {
            open_how probe{};
            probe.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
            probe.resolve = RESOLVE_BENEATH;
            const long probed = ::syscall(SYS_openat2, rootFd, ".", &probe, sizeof probe);
            if (probed >= 0) {
                ::close(static_cast<int>(probed));
                return code;
            }
        }
        g_haveOpenat2.store(false, std::memory_order_relaxed);
    }
    return OpenBeneathByComponents(rootFd, relative, flags, fd);
}

namespace {

// The last component of `relative` (a trailing separator ignored) into `leaf`, and where it
// starts; EISDIR when there is none, EXDEV for "..".
int SplitLeaf(const std::string& relative, std::string& leaf, size_t& leafStart) {
    size_t end = relative.size();
    while (end > 0 && relative[end - 1] == kPathSeparator) --end;
    const size_t split = relative.rfind(kPathSeparator, end == 0 ? 0 : end - 1);
    leafStart = split == std::string::npos ? 0 : split + 1;
    leaf = relative.substr(leafStart, end - leafStart);
    if (leaf.empty() || leaf == ".") return EISDIR;
    if (leaf == "..") return EXDEV;
    return 0;
}

// Enters the directories of `relative` before `leafStart` from `parent`, one component at a
// time, no link followed.
int WalkToParent(const std::string& relative, size_t leafStart, UniqueFd& parent) {
    size_t start = 0;
    while (start < leafStart) {
        size_t next = relative.find(kPathSeparator, start);
        const std::string component = relative.substr(start, next - start);
        start = next + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") return EXDEV;
        // A link here fails as not a directory; it is reported as the link it is.
        int fd = ::openat(parent.Get(), component.c_str(),
                          O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            int code = errno;
            if ((code == ENOTDIR || code == ELOOP) && IsLinkAt(parent.Get(), component)) {
                return ELOOP;
            }
            return code;
        }
        parent.Reset(fd);
    }
    return 0;
}

NodeKind KindAt(int parent, const std::string& leaf) {
    struct stat st;
    if (::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return NodeKind::kNone;
    if (S_ISDIR(st.st_mode)) return NodeKind::kDirectory;
    if (S_ISLNK(st.st_mode)) return NodeKind::kLink;
    return NodeKind::kOther;
}

}  // namespace

int OpenParentBeneath(const std::string& root, const std::string& relative, UniqueFd& parent,
                      std::string& leaf) {
    size_t leafStart = 0;
    if (const int code = SplitLeaf(relative, leaf, leafStart)) return code;
    // O_PATH: a directory is passed through with the right to search it alone, as a path is.
    parent.Reset(::open(root.empty() ? "/" : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent.IsOpen()) return errno;
    return WalkToParent(relative, leafStart, parent);
}

int OpenParentBeneathAt(int rootFd, const std::string& relative, UniqueFd& parent,
                        std::string& leaf) {
    if (const int code = CheckRelative(relative)) return code;
    size_t leafStart = 0;
    if (const int code = SplitLeaf(relative, leaf, leafStart)) return code;
    parent.Reset(::openat(rootFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent.IsOpen()) return errno;
    return WalkToParent(relative, leafStart, parent);
}

NodeKind KindBeneath(const std::string& root, const std::string& relative) {
    UniqueFd parent;
    std::string leaf;
    if (OpenParentBeneath(root, relative, parent, leaf) != 0) return NodeKind::kNone;
    return KindAt(parent.Get(), leaf);
}

NodeKind KindBeneathAt(int rootFd, const std::string& relative) {
    UniqueFd parent;
    std::string leaf;
    if (OpenParentBeneathAt(rootFd, relative, parent, leaf) != 0) return NodeKind::kNone;
    return KindAt(parent.Get(), leaf);
}

}  // namespace dolvanik::platform
