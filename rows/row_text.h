// The texts of a result row, as the list, the CSV export and the printout show them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/compare_entry.h"

namespace dolvanik {

inline constexpr int kColumnCount = 6;

// Column headings in logical order.
const std::array<std::string, kColumnCount>& ColumnHeadings();

// The full 64-bit size in decimal digits, without separators or padding; empty for a size that
// is not known (a file of a manifest without sizes, a checksum list).
std::string SizeText(int64_t size);

// Local time as "dd.mm.yy  hh:mm:ss" (two blanks); the empty text for -1.
std::string DateText(int64_t time);

// What the name cell shows of a record whose two files are spelled otherwise in letter case (the
// scan paired Readme.TXT with README.txt): its `name` alone, or both spellings. The list and its
// printout show both with the setting `BeideSchreibweisen`; the CSV file and the clipboard keep
// `name`, since other programs take their names as paths.
enum class NameForm { kName, kBothSpellings };

// The name cell: `name`, or with kBothSpellings and a second spelling "name / name2".
std::string NameText(const CompareEntry& entry, NameForm form);

// The text of one cell (column 0 to 5) of a record's row; see RowCells.
std::string RowCell(const CompareEntry& entry, int column, NameForm form = NameForm::kName);

// The six cell texts of a record's row in logical column order: flag code, name, then size
// and date of each side where the file exists (empty cells elsewhere).
std::array<std::string, kColumnCount> RowCells(const CompareEntry& entry,
                                               NameForm form = NameForm::kName);

}  // namespace dolvanik
