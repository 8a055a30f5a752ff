// The lines of the CSV export: fields in logical column order separated by ";", separators at
// the end of a line removed, CR LF after every line. A field holding ";", '"', CR or LF is put in
// double quotes with its quotes doubled; every other field is written as it is. Texts are
// written whole.
#pragma once

#include <array>
#include <string>

#include "rows/row_text.h"

namespace dolvanik {

std::string CsvLine(const std::array<std::string, kColumnCount>& cells);
std::string CsvHeadingLine();

}  // namespace dolvanik
