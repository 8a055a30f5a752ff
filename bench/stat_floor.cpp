// The least a scan of two trees must ask of the system: list every directory and examine every
// entry once (its size and time are what the scan needs), one thread a tree, nothing kept. The
// benchmarks print its time beside the scan's, so a ratio against diff -rq that this alone cannot
// reach shows as the machine's limit and not the scan's.
//   stat_floor DIR1 DIR2
// Written by hand: it must make exactly the calls a scan cannot avoid and no others, which no
// walker from a library promises.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Entries examined beneath the directory open at dirFd (which it closes).
long Walk(int dirFd) {
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return 0;
    }
    long examined = 0;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        struct stat status {};
        if (fstatat(dirFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        ++examined;
        if (S_ISDIR(status.st_mode)) {
            const int sub = openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub >= 0) {
                examined += Walk(sub);
            }
        }
    }
    closedir(dir);
    return examined;
}

long WalkTree(const char* root) {
    const int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? 0 : Walk(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stat_floor DIR1 DIR2\n");
        return 2;
    }
    long second = 0;
    std::thread other([&] { second = WalkTree(argv[2]); });
    const long first = WalkTree(argv[1]);
    other.join();
    std::printf("%ld %ld\n", first, second);
    return 0;
}
