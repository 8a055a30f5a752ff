// Makes a pair of directory trees for the benchmarks.
//
//   make_tree compare OUT FILES DIRS TOTAL_MB   a mix of sizes from 0 bytes to 8 MB, equal on
//                                               both sides except a few hundred that differ in
//                                               the last byte and some on one side only
//   make_tree scan OUT FILES DIRS                files whose sizes differ between the sides, so
//                                               that no content is read; they hold no data
//                                               blocks (their size is set, not written), so
//                                               that a million of them take no disk space
//   make_tree small OUT FILES DIRS               files of 1 to 4 KB, of equal size on both sides
//                                               so that every pair is read; one in a hundred
//                                               differs in its last byte
//   make_tree onedir OUT FILES                   as scan, all files in OUT/a and OUT/b themselves
//
// The trees are OUT/a and OUT/b. Equal files get the same time stamp on both sides.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

uint64_t g_state = 0x9E3779B97F4A7C15ull;

uint64_t NextRandom() {
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return g_state;
}

void Fill(std::vector<char>& buffer, size_t size) {
    buffer.resize(size);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t r = NextRandom();
        __builtin_memcpy(buffer.data() + i, &r, 8);
    }
    for (; i < size; ++i) buffer[i] = static_cast<char>(NextRandom());
}

// A file of `size` bytes without data blocks: only its size and time are set.
void SizeOnlyFile(const std::string& path, size_t size, time_t mtime) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

void WriteFile(const std::string& path, const char* data, size_t size, time_t mtime) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        done += static_cast<size_t>(n);
    }
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

// Sizes with a long tail: many small files, some of a few hundred kilobytes, a few of megabytes,
// scaled so that the average comes near `average`.
size_t PickSize(uint64_t average) {
    uint64_t r = NextRandom() % 1000;
    if (r < 50) return 0;
    if (r < 600) return NextRandom() % (average / 4 + 1);
    if (r < 950) return NextRandom() % (average * 2 + 1);
    return std::min<uint64_t>(8u << 20, average * 4 + NextRandom() % (average * 8 + 1));
}

}  // namespace

int main(int argc, char** argv) {
    const bool oneDir = argc >= 4 && std::string(argv[1]) == "onedir";
    if (argc < 5 && !oneDir) {
        std::fprintf(stderr,
                     "usage: make_tree compare|scan|small OUT FILES DIRS [TOTAL_MB]\n"
                     "       make_tree onedir OUT FILES\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::string out = argv[2];
    const long files = std::atol(argv[3]);
    const long dirs = oneDir ? 0 : std::max(1L, std::atol(argv[4]));
    const uint64_t totalBytes = (!oneDir && argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 2048)
                                << 20;
    const std::string a = out + "/a";
    const std::string b = out + "/b";
    ::mkdir(out.c_str(), 0755);
    ::mkdir(a.c_str(), 0755);
    ::mkdir(b.c_str(), 0755);
    for (long d = 0; d < dirs; ++d) {
        std::string sub = "/d" + std::to_string(d / 50) + "/s" + std::to_string(d);
        ::mkdir((a + "/d" + std::to_string(d / 50)).c_str(), 0755);
        ::mkdir((b + "/d" + std::to_string(d / 50)).c_str(), 0755);
        ::mkdir((a + sub).c_str(), 0755);
        ::mkdir((b + sub).c_str(), 0755);
    }
    const time_t mtime = 1600000000;
    std::vector<char> buffer;
    const uint64_t average = std::max<uint64_t>(1, totalBytes / static_cast<uint64_t>(files));
    long differing = 0, onlyA = 0, onlyB = 0;
    for (long i = 0; i < files; ++i) {
        const long d = oneDir ? 0 : i % dirs;
        const std::string rel = oneDir ? "/f" + std::to_string(i) + ".dat"
                                       : "/d" + std::to_string(d / 50) + "/s" + std::to_string(d) +
                                             "/f" + std::to_string(i) + ".dat";
        if (mode == "scan" || oneDir) {
            size_t size = NextRandom() % 100;
            SizeOnlyFile(a + rel, size, mtime);
            SizeOnlyFile(b + rel, size + 1, mtime);
            continue;
        }
        if (mode == "small") {
            size_t size = 1024 + NextRandom() % 3073;
            Fill(buffer, size);
            WriteFile(a + rel, buffer.data(), size, mtime);
            if (NextRandom() % 100 == 0) {
                buffer[size - 1] = static_cast<char>(buffer[size - 1] ^ 0x5A);
                ++differing;
            }
            WriteFile(b + rel, buffer.data(), size, mtime);
            continue;
        }
        size_t size = PickSize(average);
        Fill(buffer, size);
        uint64_t kind = NextRandom() % 1000;
        if (kind < 5) {  // only in a
            WriteFile(a + rel, buffer.data(), size, mtime);
            ++onlyA;
        } else if (kind < 10) {  // only in b
            WriteFile(b + rel, buffer.data(), size, mtime);
            ++onlyB;
        } else {
            WriteFile(a + rel, buffer.data(), size, mtime);
            if (kind < 25 && size > 0) {  // differs in the last byte
                buffer[size - 1] = static_cast<char>(buffer[size - 1] ^ 0x5A);
                ++differing;
            }
            WriteFile(b + rel, buffer.data(), size, mtime);
        }
    }
    std::fprintf(stderr,
                 "made %ld files in %ld directories under %s (%ld differ, %ld only in a, "
                 "%ld only in b)\n",
                 files, dirs, out.c_str(), differing, onlyA, onlyB);
    return 0;
}
