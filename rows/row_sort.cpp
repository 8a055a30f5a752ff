#include "rows/row_sort.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/ascii_case.h"

namespace dolvanik {
namespace {

// A list this long or longer is sorted in two halves at once.
constexpr size_t kSplitAt = 50000;

// One row while it is sorted: the position of its record and the record's key for the column.
// The key orders as CompareRows does wherever two keys differ; equal keys leave the decision to
// CompareRows (a text that goes on beyond its key's bytes) or rank the rows equal (numbers).
struct Keyed {
    uint64_t high;
    uint64_t low;
    uint32_t position;
};

// The first 16 bytes of a text folded as CompareFoldingAscii folds them, big-endian, so that
// comparing the numbers compares the bytes as unsigned values; a shorter text is filled with
// zeros, which rank it before every text that it begins.
void TextKey(std::string_view text, Keyed& keyed) {
    unsigned char bytes[16] = {};
    const size_t n = std::min<size_t>(text.size(), sizeof bytes);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<unsigned char>(platform::AsciiLower(text[i]));
    }
    keyed.high = 0;
    keyed.low = 0;
    for (size_t i = 0; i < 8; ++i) keyed.high = keyed.high << 8 | bytes[i];
    for (size_t i = 8; i < 16; ++i) keyed.low = keyed.low << 8 | bytes[i];
}

// A number column: the value with its sign bit flipped (so that unsigned order is signed order),
// then whether the record is on that side, absent first.
void NumberKey(int64_t value, bool present, Keyed& keyed) {
    keyed.high = static_cast<uint64_t>(value) ^ (uint64_t{1} << 63);
    keyed.low = present ? 1 : 0;
}

void MakeKey(const CompareEntry& entry, int column, Keyed& keyed) {
    switch (column) {
        case kMarkedFirst:
            keyed.high = entry.marked != 0 ? 0 : 1;
            keyed.low = 0;
            return;
        case 0:
            return TextKey(entry.sortKey(), keyed);
        case 1:
            return TextKey(entry.name, keyed);
        case 2:
            return NumberKey(entry.size1, (entry.state & kInDir1) != 0, keyed);
        case 3:
            return NumberKey(entry.time1, (entry.state & kInDir1) != 0, keyed);
        case 4:
            return NumberKey(entry.size2, (entry.state & kInDir2) != 0, keyed);
        case 5:
            return NumberKey(entry.time2, (entry.state & kInDir2) != 0, keyed);
        default:
            keyed.high = 0;  // any other column ranks every row equal
            keyed.low = 0;
            return;
    }
}

}  // namespace

std::vector<uint32_t> SortedPositions(const std::vector<CompareEntry*>& entries, int column,
                                      const SortDirections& directions) {
    std::vector<Keyed> rows(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        MakeKey(*entries[i], column, rows[i]);
        rows[i].position = static_cast<uint32_t>(i);
    }
    const bool text = column == 0 || column == 1;
    const bool descending =
        column >= 0 && column <= 5 && directions.factor[static_cast<size_t>(column)] < 0;
    auto before = [&](const Keyed& a, const Keyed& b) {
        if (a.high != b.high) return (a.high < b.high) != descending;
        if (a.low != b.low) return (a.low < b.low) != descending;
        if (!text) return false;
        return CompareRows(*entries[a.position], *entries[b.position], column, directions) < 0;
    };
    if (rows.size() < kSplitAt) {
        std::stable_sort(rows.begin(), rows.end(), before);
    } else {
        // Each half sorted stably and the halves merged stably is a stable sort of the whole.
        const auto middle = rows.begin() + static_cast<std::ptrdiff_t>(rows.size() / 2);
        std::exception_ptr failure;
        std::thread first;
        try {
            first = std::thread([&] {
                try {
                    std::stable_sort(rows.begin(), middle, before);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            std::stable_sort(rows.begin(), middle, before);  // no thread to be had: here
        }
        try {
            std::stable_sort(middle, rows.end(), before);
        } catch (...) {
            if (first.joinable()) first.join();
            throw;
        }
        if (first.joinable()) first.join();
        if (failure) std::rethrow_exception(failure);
        std::inplace_merge(rows.begin(), middle, rows.end(), before);
    }
    std::vector<uint32_t> positions(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) positions[i] = rows[i].position;
    return positions;
}

}  // namespace dolvanik
