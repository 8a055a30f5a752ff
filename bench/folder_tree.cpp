// The tree of folders built from the records of a large result: the time of a build, the
// bytes a record costs (by the tree's own count and by the process's memory), for several
// shapes of tree, each as a ratio to a sort of the same records by the name column (what a
// header click costs the list). Run by bench/folder_tree.sh.
#include "rows/folder_tree.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/compare_request.h"
#include "rows/row_sort.h"

namespace {

using namespace dolvanik;

long StatusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    }
    return -1;
}

// Sets the peak memory back to what the process holds now (Linux 4.0 and later).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Shape {
    const char* what;
    // The name of record i of n.
    std::function<void(int i, int n, char* name, size_t size)> name;
};

void Run(const Shape& shape, int count, int runs) {
    static constexpr uint32_t kFlags[] = {kFlagEqual, kFlagEqual,   kFlagEqual,
                                          kFlagEqual, kFlagUnequal, kFlagOnlyDir1};
    CompareResult result;
    result.entries.reserve(static_cast<size_t>(count));
    char name[128];
    for (int i = 0; i < count; ++i) {
        shape.name(i, count, name, sizeof name);
        CompareEntry* entry = result.AddEntry(name);
        entry->state = kFlags[i % 6] | kInDir1 | kInDir2;
    }
    std::vector<double> times;
    size_t bytes = 0;
    long heldKb = 0;
    long peakKb = 0;
    uint32_t folders = 0;
    for (int run = 0; run < runs; ++run) {
        FolderTree tree;
        ResetPeak();
        const long before = StatusKilobytes("VmRSS:");
        times.push_back(Seconds([&] { tree.Build(result.entries); }));
        heldKb = StatusKilobytes("VmRSS:") - before;
        peakKb = StatusKilobytes("VmHWM:") - before;
        bytes = tree.ByteSize();
        folders = tree.FolderCount();
    }
    std::vector<double> sorts;
    for (int run = 0; run < runs; ++run) {
        sorts.push_back(Seconds([&] { SortedPositions(result.entries, 1, SortDirections{}); }));
    }
    std::sort(times.begin(), times.end());
    std::sort(sorts.begin(), sorts.end());
    const double median = times[times.size() / 2];
    const double sort = sorts[sorts.size() / 2];
    const double perRecord = static_cast<double>(count);
    std::printf(
        "%-44s %8d records %7u folders: build %.3f s (target <= 1.0 s; %.2f x the name "
        "sort, %.3f s)\n",
        shape.what, count, folders, median, median / sort, sort);
    std::printf(
        "%-44s %.1f bytes a record by the tree's count, %.1f held and %.1f at the peak "
        "by the process (target <= 40)\n",
        "", static_cast<double>(bytes) / perRecord, heldKb * 1024.0 / perRecord,
        peakKb * 1024.0 / perRecord);
}

}  // namespace

int main(int argc, char** argv) {
    // Large arrays from their own mappings, given back when freed, whatever was freed before:
    // the process's memory then shows what the tree holds.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::vector<Shape> shapes = {
        {"scan order, 100 files a directory",
         [](int i, int, char* name, size_t size) {
             std::snprintf(name, size, "d%d/s%d/f%d.dat", i / 10000, i / 100 % 100, i);
         }},
        {"17 subfolders in turn (the list benchmark's)",
         [](int i, int, char* name, size_t size) {
             std::snprintf(name, size, "dir%04d/sub%02d/file%07d.dat", i / 1000, i % 17, i);
         }},
        {"a directory of 10 files, 8 levels deep",
         [](int i, int, char* name, size_t size) {
             const int d = i / 10;
             std::snprintf(name, size, "a%d/b%d/c%d/d%d/e%d/f%d/g%d/h%d/file%d.txt", d >> 21 & 7,
                           d >> 18 & 7, d >> 15 & 7, d >> 12 & 7, d >> 9 & 7, d >> 6 & 7,
                           d >> 3 & 7, d & 7, i);
         }},
        {"every file in one directory",
         [](int i, int, char* name, size_t size) { std::snprintf(name, size, "all/f%d", i); }},
    };
    for (const Shape& shape : shapes) Run(shape, count, runs);
    return 0;
}
