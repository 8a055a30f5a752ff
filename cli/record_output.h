// The records of a run on standard output: the plain "FLAG<tab>NAME" lines, or one JSON object
// per record for programs that read them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/compare_entry.h"

namespace dolvanik::cli {

enum class RecordFormat { kPlain, kJson };

// Writes one record, ended by `terminator` (a line feed, or NUL with --null). `onTerminal`:
// standard output is a terminal, where the control characters of a name are shown escaped
// (see terminal_text.h; in JSON as "\u00HH", which reads back as the same name). `failure`: the
// text of the failure of its content comparison (JSON "error"), empty when it has none.
void WriteRecord(std::FILE* out, const CompareEntry& entry, RecordFormat format, char terminator,
                 bool onTerminal = false, std::string_view failure = {});

// `text` as a JSON string, quotes included. Bytes that are not valid UTF-8 cannot be put into
// JSON as they are: then every such byte, and every backslash, is written as the four
// characters "\xHH" (so the bytes can be had back), and `escaped` is set. `onTerminal`: the
// C1 controls (U+0080 ... U+009F) are written as "\u00HH" too, as the other controls always are.
std::string JsonName(std::string_view text, bool* escaped, bool onTerminal = false);

}  // namespace dolvanik::cli
