// The filter of the result list on 1,000,000 records: the rows a flag switch leaves, and the rows
// of a name typed into the filter field (a plain text and two patterns), each as the list fills
// its rows. Peers on the same names: memmem for the text (letter case counts, no folding) and
// fnmatch with FNM_CASEFOLD for the patterns (ASCII folding only).
//   filter_bench [RECORDS] [RUNS]   (defaults 1000000, 7)
// Target: at most 0.2 s for each.
#include <fnmatch.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/compare_request.h"
#include "rows/row_filter.h"

namespace {

using namespace dolvanik;

// Records as a run over a large tree leaves them: every flag, paths of three levels, a tenth of
// the names with letters beyond ASCII.
void FillEntries(CompareResult& result, int count) {
    static constexpr uint32_t kFlags[] = {kFlagEqual,    kFlagUnequal, kFlagOnlyDir1,
                                          kFlagOnlyDir2, kFlagOlder,   kFlagNewer};
    result.entries.reserve(static_cast<size_t>(count));
    char name[96];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name,
                      i % 10 == 0 ? "Projekte%04d/Übersicht%02d/Größe_%07d.Dat"
                                  : "projekte%04d/sub%02d/Datei_%07d.dat",
                      i / 1000, i % 17, i);
        CompareEntry* entry = result.AddEntry(name);
        // Mostly equal files, as in a tree compared with its copy.
        const uint32_t flag = i % 50 == 0 ? kFlags[1 + (i / 50) % 5] : kFlagEqual;
        entry->state =
            flag | (flag == kFlagOnlyDir2 ? 0u : kInDir1) | (flag == kFlagOnlyDir1 ? 0u : kInDir2);
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of `runs` passes that collect the records `shown` lets through, as the list's
// rows are filled; the number of rows is put into `rows`.
double TimeFilter(const std::vector<CompareEntry*>& records,
                  const std::function<bool(const CompareEntry&)>& shown, int runs, size_t& rows) {
    std::vector<double> times;
    std::vector<CompareEntry*> kept;
    for (int run = 0; run < runs; ++run) {
        kept.clear();
        const auto start = std::chrono::steady_clock::now();
        kept.reserve(records.size());
        for (CompareEntry* entry : records) {
            if (shown(*entry)) kept.push_back(entry);
        }
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        rows = kept.size();
        std::vector<CompareEntry*>().swap(kept);
    }
    return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    CompareResult result;
    FillEntries(result, count);
    const std::vector<CompareEntry*>& records = result.entries;
    std::printf("%d records, median of %d runs; target <= 0.200 s each\n", count, runs);

    struct Case {
        const char* what;
        bool equalShown;
        const char* name;
        const char* peer;  // fnmatch pattern, or the text for memmem; nullptr: no peer
        bool glob;
    };
    const Case cases[] = {
        {"flags: \"=\" off (Nur Unterschiede)", false, "", nullptr, false},
        {"name: text \"DATEI_00123\"", true, "DATEI_00123", "Datei_00123", false},
        {"name: text \"übersicht\" (beyond ASCII)", true, "übersicht", "Übersicht", false},
        {"name: pattern \"*.DAT\"", true, "*.DAT", "*.DAT", true},
        {"name: pattern \"*/sub1?/*_00[0-4]*\"", true, "*/sub1?/*_00[0-4]*", "*/sub1?/*_00[0-4]*",
         true},
        {"flags and name: \"=\" off, \"*.dat\"", false, "*.dat", nullptr, false},
    };
    for (const Case& c : cases) {
        RowFilter filter;
        filter.SetFlagShown(kFlagEqual, c.equalShown);
        filter.SetName(c.name);
        size_t rows = 0;
        const double ours = TimeFilter(
            records, [&](const CompareEntry& e) { return filter.Shows(e); }, runs, rows);
        std::printf("%-44s %.3f s  %7zu rows", c.what, ours, rows);
        if (c.peer != nullptr) {
            const std::string peer = c.peer;
            size_t peerRows = 0;
            const double other = TimeFilter(
                records,
                [&](const CompareEntry& e) {
                    if (c.glob) {
                        // fnmatch wants a string that ends in NUL; a name is a view.
                        thread_local std::string name;
                        name.assign(e.name);
                        return ::fnmatch(peer.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
                    }
                    return ::memmem(e.name.data(), e.name.size(), peer.data(), peer.size()) !=
                           nullptr;
                },
                runs, peerRows);
            std::printf("   %s %.3f s (%zu rows), ratio %.2f", c.glob ? "fnmatch" : "memmem", other,
                        peerRows, ours / other);
        }
        std::printf("\n");
    }
    return 0;
}
