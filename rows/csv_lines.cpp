#include "rows/csv_lines.h"

namespace dolvanik {

std::string CsvLine(const std::array<std::string, kColumnCount>& cells) {
    std::string line;
    for (const std::string& cell : cells) {
        line += cell;
        line += ';';
    }
    while (!line.empty() && line.back() == ';') line.pop_back();
    line += "\r\n";
    return line;
}

std::string CsvHeadingLine() {
    return CsvLine(ColumnHeadings());
}

}  // namespace dolvanik
