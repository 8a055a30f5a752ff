/*
 * WriteCsvLines writes the heading, then each row's cells as one line (passed through `shown` when
 * given), then flushes. WriteCsvFile opens the file, calls it and closes the file, keeping the
 * first error number met.
 */
#include "rows/csv_export.h"

#include <cerrno>
#include <cstdio>

#include "rows/csv_lines.h"
#include "rows/prefetch_rows.h"

namespace dolvanik {

int WriteCsvLines(std::FILE* file, const std::vector<const CompareEntry*>& rows,
                  CsvCellShown shown) {
    // The error number is taken right after the call that failed; EIO when it left none.
    auto failure = [] { return errno != 0 ? errno : EIO; };
    auto write = [file](const std::string& line) {
        return std::fwrite(line.data(), 1, line.size(), file) == line.size();
    };
    // Clearing errno lets failure() report the failed call's own error rather than one left by
    // earlier code.
    errno = 0;
    if (!write(CsvHeadingLine())) return failure();
    const size_t count = rows.size();
    for (size_t i = 0; i < count; ++i) {
        PrefetchAhead(i, count, [&](size_t row) { return rows[row]; });
        auto cells = RowCells(*rows[i]);
        if (shown != nullptr) {
            for (std::string& cell : cells) cell = shown(cell);
        }
        if (!write(CsvLine(cells))) return failure();
    }
    // Buffered lines may reach the file only here, so a full disk can show up at the flush rather
    // than at fwrite.
    return std::fflush(file) == 0 ? 0 : failure();
}

int WriteCsvFile(const std::string& path, const std::vector<const CompareEntry*>& rows) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return errno;
    int code = WriteCsvLines(file, rows);
    errno = 0;
    // A close error is reported only when all writes succeeded; an earlier write error takes
    // precedence.
    if (std::fclose(file) != 0 && code == 0) code = errno != 0 ? errno : EIO;
    return code;
}

}  // namespace dolvanik
