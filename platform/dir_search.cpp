#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/path.h"

namespace dolvanik::platform {
namespace {

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Fills the attributes, size and time of `info` from a stat of what the entry points to.
void TakeStat(const struct stat& st, DirEntryInfo& info) {
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
        attributes |= kAttrArchive;
    } else {
        attributes |= kAttrSystem;
    }
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    if (info.name[0] == '.') attributes |= kAttrHidden;
    info.attributes = attributes;
    info.size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    info.lastWriteTime = st.st_mtim.tv_sec == 0 ? kNoTime : static_cast<int64_t>(st.st_mtim.tv_sec);
}

}  // namespace

int ListDirectory(const std::string& dir, std::vector<DirEntryInfo>& entries) {
    entries.clear();
    int dirFd = ::open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return errno;
    DIR* stream = ::fdopendir(dirFd);
    if (stream == nullptr) {
        const int code = errno;
        ::close(dirFd);
        return code;
    }
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(stream);
        if (d == nullptr) break;  // the end, or a failed read: what was read so far counts
        if (IsDotOrDotDot(d->d_name)) continue;
        DirEntryInfo info;
        info.name = d->d_name;
        struct stat st;
        // One stat per entry: without following links first, so that a link is recognised.
        if (::fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            if (::fstatat(dirFd, d->d_name, &st, 0) != 0) continue;  // dangling
            if (S_ISDIR(st.st_mode)) continue;                       // never entered
        }
        TakeStat(st, info);
        entries.push_back(std::move(info));
    }
    ::closedir(stream);
    return 0;
}

int StatEntry(const std::string& path, DirEntryInfo& info) {
    const size_t separator = path.rfind(kPathSeparator);
    info.name = separator == std::string::npos ? path : path.substr(separator + 1);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno;
    TakeStat(st, info);
    return 0;
}

}  // namespace dolvanik::platform
