/*
 * Creates and removes small file trees on the real file system with plain POSIX calls. The
 * creating helpers throw std::runtime_error with the call's name, the path and errno's text when a
 * step fails. TempDir makes a unique directory with mkdtemp and on destruction hands it to
 * RemoveTree, which walks the tree twice: first to give locked directories back their owner
 * rights, then depth-first to delete every entry. The write helpers make missing parent
 * directories through MakeDirs before they create a file.
 */
#include "tests/support/fixture_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace dolvanik::test {
namespace {

// Uses errno as it stands when called, so each caller calls it straight after the failing system
// call.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// With FTW_DEPTH nftw reports a directory (FTW_DP) only after its contents, so rmdir finds it
// empty; with FTW_PHYS a symbolic link is unlinked itself, never followed. Returning 0 keeps the
// walk going past an entry that cannot be removed.
int RemoveOne(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_DP || type == FTW_D || type == FTW_DNR) {
        ::rmdir(path);
    } else {
        ::unlink(path);
    }
    return 0;
}

// Runs in the first walk, which is pre-order, so a directory gets its rights before nftw tries to
// read it; the other mode bits are kept and owner rwx added, e.g. 0500 becomes 0700.
int OpenUp(const char* path, const struct stat* st, int type, struct FTW*) {
    // Directories a test has locked are opened again, so that the walk can remove them.
    if (type == FTW_D || type == FTW_DNR) ::chmod(path, (st->st_mode & 07777) | 0700);
    return 0;
}

}  // namespace

// A TMPDIR that is not an absolute path is ignored in favour of /tmp. mkdtemp replaces the X's in
// place in the string's buffer, hence data(), and creates the directory with mode 0700, which the
// chmod widens to 0755.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/dolvanik-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp", pattern);
    ::chmod(pattern.c_str(), 0755);
    // The trailing slash lets callers append relative names directly, as operator/ does.
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    RemoveTree(path_);
}

// The chmod walk must come first: the deleting walk cannot list or empty a directory without its
// read, write and search rights. FTW_PHYS keeps both walks from following links out of the tree;
// 64 caps the descriptors nftw holds open.
void RemoveTree(const std::string& path) {
    ::nftw(path.c_str(), OpenUp, 64, FTW_PHYS);
    ::nftw(path.c_str(), RemoveOne, 64, FTW_PHYS | FTW_DEPTH);
}

// Creates each prefix that ends before a slash, searching from index 1 so a leading "/" gives no
// empty prefix; e.g. "/tmp/a/b" tries "/tmp", "/tmp/a", then "/tmp/a/b". Only the final mkdir is
// checked, and EEXIST there counts as success.
void MakeDirs(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    }
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdir", path);
}

// Parents are made only for a slash past index 0. O_TRUNC empties an existing file first. write
// may take fewer bytes than asked, so the loop advances by each call's count; a return of 0 or
// less throws.
void WriteFile(const std::string& path, const std::string& content) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) MakeDirs(path.substr(0, slash));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("create", path);
    size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0) Fail("write", path);
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

// Reads 64 KiB chunks until read returns 0 or less.
std::string ReadFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) Fail("open", path);
    std::string content;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, n);
    ::close(fd);
    return content;
}

// utimensat takes the access time then the modification time; both get the same value, and
// AT_SYMLINK_NOFOLLOW sets a link's own times.
void SetMtime(const std::string& path, int64_t seconds, long nanoseconds) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = nanoseconds;
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail("utimensat", path);
    }
}

// ftruncate sets the length without writing data, and the byte at size - 1 keeps the length exact;
// e.g. size 10, 'z', firstByte 'a' gives 'a', eight zero bytes, 'z'.
void MakeSparseFile(const std::string& path, int64_t size, char lastByte, int firstByte) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) MakeDirs(path.substr(0, slash));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("create", path);
    if (::ftruncate(fd, size) != 0) Fail("ftruncate", path);
    if (size > 0 && ::pwrite(fd, &lastByte, 1, size - 1) != 1) Fail("pwrite", path);
    if (firstByte >= 0) {
        char c = static_cast<char>(firstByte);
        if (::pwrite(fd, &c, 1, 0) != 1) Fail("pwrite", path);
    }
    ::close(fd);
}

void MakeSymlink(const std::string& target, const std::string& path) {
    if (::symlink(target.c_str(), path.c_str()) != 0) Fail("symlink", path);
}

void MakeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0644) != 0) Fail("mkfifo", path);
}

void Chmod(const std::string& path, mode_t mode) {
    if (::chmod(path.c_str(), mode) != 0) Fail("chmod", path);
}

// Position i holds 'a' + i % 23, so index 25 holds 'c'; with size 0 lastByte is ignored.
std::string PatternContent(size_t size, int lastByte) {
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 23);
    if (lastByte >= 0 && size > 0) content[size - 1] = static_cast<char>(lastByte);
    return content;
}

// readdir's order is kept as listed, without sorting.
std::vector<std::string> ListNames(const std::string& dir) {
    std::vector<std::string> names;
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) Fail("opendir", dir);
    while (const dirent* d = ::readdir(stream)) {
        std::string name = d->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(stream);
    return names;
}

}  // namespace dolvanik::test
