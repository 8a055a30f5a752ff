#include "rows/csv_export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "rows/csv_lines.h"

namespace dolvanik {

bool WriteCsvLines(std::FILE* file, const std::vector<const CompareEntry*>& rows) {
    auto write = [file](const std::string& line) {
        return std::fwrite(line.data(), 1, line.size(), file) == line.size();
    };
    bool ok = write(CsvHeadingLine());
    for (size_t i = 0; ok && i < rows.size(); ++i) ok = write(CsvLine(RowCells(*rows[i])));
    return ok && std::fflush(file) == 0;
}

bool WriteCsvFile(const std::string& path, const std::vector<const CompareEntry*>& rows,
                  std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = WriteCsvLines(file, rows);
    int code = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) error = std::strerror(code != 0 ? code : EIO);
    return ok;
}

}  // namespace dolvanik
