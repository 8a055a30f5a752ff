#include "rows/csv_lines.h"

namespace dolvanik {
namespace {

// A field that holds the separator, a quote or a line break is put in quotes, its quotes
// doubled, so that a reader of CSV files takes it as one field; every other field is written
// as it is.
void AppendField(std::string& line, const std::string& cell) {
    if (cell.find_first_of(";\"\r\n") == std::string::npos) {
        line += cell;
        return;
    }
    line += '"';
    for (const char c : cell) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace

std::string CsvLine(const std::array<std::string, kColumnCount>& cells) {
    std::string line;
    for (const std::string& cell : cells) {
        AppendField(line, cell);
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
