/*
 * Builds the text of the result list's cells: the column headings, sizes as plain decimals, and
 * dates as local time. RowCells fills a record's six cells. It leaves a side's size and date empty
 * when the record's state lacks that side's bit.
 */
#include "results/row_text.h"

#include <ctime>

#include "engine/flag_table.h"
#include "res/format_text.h"

namespace dolvanik {

const std::array<std::string, kColumnCount>& ColumnHeadings() {
    static const std::array<std::string, kColumnCount> headings = {
        "Kennzeichen", "Dateiname", "Größe 1", "Datum 1", "Größe 2", "Datum 2"};
    return headings;
}

std::string SizeText(int64_t size) {
    return std::to_string(size);
}

std::string DateText(int64_t time) {
    // A time of -1 prints as empty, as does one that localtime_r cannot convert.
    if (time == -1) return std::string();
    std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) return std::string();
    // tm_year counts from 1900, so % 100 leaves the last two digits; tm_mon starts at 0.
    return res::FormatText("%02d.%02d.%02d  %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                           local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
}

std::array<std::string, kColumnCount> RowCells(const CompareEntry& entry) {
    std::array<std::string, kColumnCount> cells;
    cells[0] = FlagCode(entry.state);
    cells[1] = entry.name;
    if ((entry.state & kInDir1) != 0) {
        cells[2] = SizeText(entry.size1);
        cells[3] = DateText(entry.time1);
    }
    if ((entry.state & kInDir2) != 0) {
        cells[4] = SizeText(entry.size2);
        cells[5] = DateText(entry.time2);
    }
    return cells;
}

}  // namespace dolvanik
