// The references of the content benchmarks: what the machine does without any program around it.
//
//   read_compare list A B OUT    writes to OUT the relative paths of the regular files that A and
//                                B both hold with the same size (the pairs whose content a
//                                comparison reads), one a line
//   read_compare compare A B IN  for each path of IN: reads both files in chunks of 512000 bytes
//                                and compares them with memcmp, up to the first difference
//   read_compare read A B IN     for each path of IN: reads both files to their end, nothing else
//
// compare and read print the number of pairs, bytes read and differing pairs to stderr.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr size_t kChunk = 512000;

std::string g_a;
std::string g_b;
std::ofstream* g_out = nullptr;

int Visit(const char* path, const struct stat* st, int type, struct FTW*) {
    if (type != FTW_F || !S_ISREG(st->st_mode)) return 0;
    const char* relative = path + g_a.size();
    struct stat other;
    if (::stat((g_b + relative).c_str(), &other) == 0 && S_ISREG(other.st_mode) &&
        other.st_size == st->st_size) {
        *g_out << (relative + 1) << '\n';
    }
    return 0;
}

// Reads up to `count` bytes; fewer only at the end.
size_t ReadFull(int fd, char* buffer, size_t count) {
    size_t total = 0;
    while (total < count) {
        ssize_t n = ::read(fd, buffer + total, count - total);
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: read_compare list|compare|read A B FILE\n");
        return 2;
    }
    const std::string mode = argv[1];
    g_a = argv[2];
    g_b = argv[3];
    if (mode == "list") {
        std::ofstream out(argv[4]);
        g_out = &out;
        return ::nftw(g_a.c_str(), Visit, 64, FTW_PHYS) == 0 ? 0 : 1;
    }
    const bool compare = mode == "compare";
    std::ifstream in(argv[4]);
    std::vector<char> first(kChunk), second(kChunk);
    std::string relative;
    long pairs = 0, differing = 0;
    unsigned long long bytes = 0;
    while (std::getline(in, relative)) {
        ++pairs;
        int fd1 = ::open((g_a + "/" + relative).c_str(), O_RDONLY | O_CLOEXEC);
        int fd2 = ::open((g_b + "/" + relative).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd1 >= 0 && fd2 >= 0) {
            for (;;) {
                size_t n1 = ReadFull(fd1, first.data(), kChunk);
                size_t n2 = ReadFull(fd2, second.data(), kChunk);
                bytes += n1 + n2;
                if (compare && (n1 != n2 || std::memcmp(first.data(), second.data(), n1) != 0)) {
                    ++differing;
                    break;
                }
                if (n1 < kChunk && n2 < kChunk) break;
            }
        }
        if (fd1 >= 0) ::close(fd1);
        if (fd2 >= 0) ::close(fd2);
    }
    std::fprintf(stderr, "%ld pairs, %llu bytes read, %ld differ\n", pairs, bytes, differing);
    return 0;
}
