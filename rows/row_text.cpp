#include "rows/row_text.h"

#include <ctime>

#include "engine/flag_table.h"
#include "platform/dir_search.h"
#include "res/format_text.h"

namespace dolvanik {

const std::array<std::string, kColumnCount>& ColumnHeadings() {
    static const std::array<std::string, kColumnCount> headings = {
        "Kennzeichen", "Dateiname", "Größe 1", "Datum 1", "Größe 2", "Datum 2"};
    return headings;
}

std::string SizeText(int64_t size) {
    // A manifest without sizes (a checksum list) gives none: shown empty, as a missing time.
    return size < 0 ? std::string() : std::to_string(size);
}

std::string DateText(int64_t time) {
    if (time == platform::kNoTime) return std::string();
    std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) return std::string();
    const int fields[] = {local.tm_mday, local.tm_mon + 1, local.tm_year % 100,
                          local.tm_hour, local.tm_min,     local.tm_sec};
    for (const int field : fields) {
        if (field < 0 || field > 99) {  // a year before 1900: the general formatting
            return res::FormatText("%02d.%02d.%02d  %02d:%02d:%02d", fields[0], fields[1],
                                   fields[2], fields[3], fields[4], fields[5]);
        }
    }
    // The digits put in place by hand: a CSV file or a printout of a million rows asks for two
    // dates a row, and the general formatting was a good part of the export's time.
    std::string text = "00.00.00  00:00:00";
    static constexpr size_t kAt[] = {0, 3, 6, 10, 13, 16};
    for (size_t i = 0; i < 6; ++i) {
        text[kAt[i]] = static_cast<char>('0' + fields[i] / 10);
        text[kAt[i] + 1] = static_cast<char>('0' + fields[i] % 10);
    }
    return text;
}

std::string NameText(const CompareEntry& entry, NameForm form) {
    std::string text(entry.name);
    if (form == NameForm::kBothSpellings && !entry.name2().empty())
        text.append(" / ").append(entry.name2());
    return text;
}

std::string RowCell(const CompareEntry& entry, int column, NameForm form) {
    switch (column) {
        case 0:
            return FlagCode(entry.state);
        case 1:
            return NameText(entry, form);
        case 2:
        case 3:
        case 4:
        case 5: {
            const bool dir1 = column <= 3;
            if ((entry.state & (dir1 ? kInDir1 : kInDir2)) == 0) return std::string();
            if (column == 2 || column == 4) return SizeText(dir1 ? entry.size1 : entry.size2);
            return DateText(dir1 ? entry.time1 : entry.time2);
        }
        default:
            return std::string();
    }
}

std::array<std::string, kColumnCount> RowCells(const CompareEntry& entry, NameForm form) {
    std::array<std::string, kColumnCount> cells;
    for (int column = 0; column < kColumnCount; ++column)
        cells[column] = RowCell(entry, column, form);
    return cells;
}

}  // namespace dolvanik
