#include "platform/beneath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/path.h"

namespace dolvanik::platform {
namespace {

bool IsLinkAt(int dir, const std::string& name) {
    struct stat st;
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

int OpenParentBeneath(const std::string& root, const std::string& relative, UniqueFd& parent,
                      std::string& leaf) {
    size_t end = relative.size();
    while (end > 0 && relative[end - 1] == kPathSeparator) --end;
    const size_t split = relative.rfind(kPathSeparator, end == 0 ? 0 : end - 1);
    const size_t leafStart = split == std::string::npos ? 0 : split + 1;
    leaf = relative.substr(leafStart, end - leafStart);
    if (leaf.empty() || leaf == ".") return EISDIR;
    if (leaf == "..") return EXDEV;

    // O_PATH: a directory is passed through with the right to search it alone, as a path is.
    parent.Reset(::open(root.empty() ? "/" : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent.IsOpen()) return errno;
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

NodeKind KindBeneath(const std::string& root, const std::string& relative) {
    UniqueFd parent;
    std::string leaf;
    if (OpenParentBeneath(root, relative, parent, leaf) != 0) return NodeKind::kNone;
    struct stat st;
    if (::fstatat(parent.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return NodeKind::kNone;
    if (S_ISDIR(st.st_mode)) return NodeKind::kDirectory;
    if (S_ISLNK(st.st_mode)) return NodeKind::kLink;
    return NodeKind::kOther;
}

}  // namespace dolvanik::platform
