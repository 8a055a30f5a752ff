#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/beneath.h"
#include "platform/path.h"
#include "platform/unique_fd.h"

namespace dolvanik::platform {
namespace {

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

void DescribeEntry(const struct stat& st, DirEntryInfo& info) {
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
        attributes |= kAttrArchive;
    } else {
        attributes |= kAttrSystem;
    }
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    if (!info.name.empty() && info.name[0] == '.') attributes |= kAttrHidden;
    info.attributes = attributes;
    info.size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    info.lastWriteTime = st.st_mtim.tv_sec == 0 ? kNoTime : static_cast<int64_t>(st.st_mtim.tv_sec);
    info.lastWriteNanoseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec);
}

namespace {

// Examines the entry `info` names in the directory `dirFd`: false when it is to be left out.
bool Examine(int dirFd, DirEntryInfo& info) {
    struct stat st;
    // One stat per entry: without following links first, so that a link is recognised.
    if (::fstatat(dirFd, info.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        if (::fstatat(dirFd, info.name.c_str(), &st, 0) != 0) return false;  // dangling
        if (S_ISDIR(st.st_mode)) return false;                               // never entered
    }
    DescribeEntry(st, info);
    return true;
}

// From this many entries on, a directory's entries are examined on several threads: examining
// is the system's work of looking each name up, and threads do it side by side, while a
// directory of a million files would otherwise be one thread's work alone.
constexpr size_t kManyEntries = 4096;
// The entries a thread takes at a time.
constexpr size_t kBlock = 256;

// Examines `entries`, from the first not examined yet (kManyEntries on), on this thread and on
// as many more as there are further processors (at most three); drops those to be left out.
void ExamineMany(int dirFd, std::vector<DirEntryInfo>& entries) {
    const size_t count = entries.size();
    std::vector<char> keep(count, 1);
    std::atomic<size_t> next{kManyEntries};
    auto work = [&] {
        for (;;) {
            const size_t from = next.fetch_add(kBlock);
            if (from >= count) return;
            const size_t to = std::min(count, from + kBlock);
            for (size_t i = from; i < to; ++i) keep[i] = Examine(dirFd, entries[i]) ? 1 : 0;
        }
    };
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    try {
        for (unsigned i = 1; i < std::min(processors, 4u); ++i) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers, or none: this thread examines what they do not.
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (keep[i] == 0) continue;
        if (kept != i) entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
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
        // A small directory is examined as it is read; a large one once all its names are in.
        if (entries.size() < kManyEntries && !Examine(dirFd, info)) continue;
        entries.push_back(std::move(info));
    }
    if (entries.size() >= kManyEntries) ExamineMany(dirFd, entries);
    ::closedir(stream);
    return 0;
}

std::vector<std::string> SubdirectoryNames(const std::vector<DirEntryInfo>& entries) {
    std::vector<std::string> names;
    for (const DirEntryInfo& entry : entries) {
        if ((entry.attributes & kAttrDirectory) != 0) names.push_back(entry.name);
    }
    return names;
}

int StatEntry(const std::string& path, DirEntryInfo& info) {
    const size_t separator = path.rfind(kPathSeparator);
    info.name = separator == std::string::npos ? path : path.substr(separator + 1);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno;
    DescribeEntry(st, info);
    return 0;
}

int ListDirectoryBeneath(int rootFd, const std::string& relativeDir,
                         std::vector<DirEntryInfo>& entries, const std::atomic<bool>* stop) {
    entries.clear();
    UniqueFd directory;
    int code = OpenBeneath(rootFd, relativeDir, O_RDONLY | O_DIRECTORY, false, directory);
    if (code != 0) return code;
    const int dirFd = directory.Get();
    DIR* stream = ::fdopendir(dirFd);
    if (stream == nullptr) return errno;
    directory.Release();  // the stream owns it now
    const std::string prefix =
        relativeDir.empty() ? std::string() : WithTrailingSeparator(relativeDir);
    code = 0;
    for (;;) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            code = ECANCELED;
            entries.clear();
            break;
        }
        const dirent* d = ::readdir(stream);
        if (d == nullptr) break;
        if (IsDotOrDotDot(d->d_name)) continue;
        DirEntryInfo info;
        info.name = d->d_name;
        struct stat st;
        if (::fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            // Followed from the root, so that a link may lead anywhere in the tree, never out.
            UniqueFd target;
            if (OpenBeneath(rootFd, prefix + info.name, O_PATH, true, target) != 0) continue;
            if (::fstat(target.Get(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        }
        DescribeEntry(st, info);
        entries.push_back(std::move(info));
    }
    ::closedir(stream);
    return code;
}

}  // namespace dolvanik::platform
