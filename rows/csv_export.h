// Writing the result list as a CSV file: the heading line, then one line per row in the list's
// current order.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compare_entry.h"

namespace dolvanik {

// Creates (or replaces) the file and writes the lines. When the file cannot be created or a line
// cannot be written, stops there and keeps the lines written so far. Returns 0, or the system's
// error number of the step that failed.
int WriteCsvFile(const std::string& path, const std::vector<const CompareEntry*>& rows);

// The same lines into an open stream, flushed; 0, or the system's error number of the write that
// failed. `shown`, when given, changes each cell's text before it is put into its line (a
// terminal shows the control characters of names escaped).
using CsvCellShown = std::string (*)(std::string_view text);
int WriteCsvLines(std::FILE* file, const std::vector<const CompareEntry*>& rows,
                  CsvCellShown shown = nullptr);

}  // namespace dolvanik
