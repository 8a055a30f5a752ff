#include "rows/csv_export.h"

#include <cerrno>
#include <cstdio>

#include "rows/csv_lines.h"

namespace dolvanik {

int WriteCsvLines(std::FILE* file, const std::vector<const CompareEntry*>& rows) {
    // The error number is taken right after the call that failed; EIO when it left none.
    auto failure = [] { return errno != 0 ? errno : EIO; };
    auto write = [file](const std::string& line) {
        return std::fwrite(line.data(), 1, line.size(), file) == line.size();
    };
    errno = 0;
    if (!write(CsvHeadingLine())) return failure();
    // A sorted list's records and names lie all over memory, and waiting for each one in turn
    // took half the export's time: each is asked for a few rows ahead of its turn, the record
    // first, its name once the record is there.
    constexpr size_t kRecordAhead = 16;
    constexpr size_t kNameAhead = 8;
    const size_t count = rows.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kRecordAhead < count) __builtin_prefetch(rows[i + kRecordAhead]);
        if (i + kNameAhead < count) __builtin_prefetch(rows[i + kNameAhead]->name.data());
        if (!write(CsvLine(RowCells(*rows[i])))) return failure();
    }
    return std::fflush(file) == 0 ? 0 : failure();
}

int WriteCsvFile(const std::string& path, const std::vector<const CompareEntry*>& rows) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return errno;
    int code = WriteCsvLines(file, rows);
    errno = 0;
    if (std::fclose(file) != 0 && code == 0) code = errno != 0 ? errno : EIO;
    return code;
}

}  // namespace dolvanik
