// Fills a text of the string table printf-style, as every user text of the program is filled.
#pragma once

#include <string>

namespace dolvanik::res {

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same, with the format loaded from the string table by id. The format comes from our own
// table, never from outside input.
#define DOLVANIK_FORMAT_ID(id, ...) \
    ::dolvanik::res::FormatTextUnchecked(::dolvanik::res::LoadString(id).c_str(), __VA_ARGS__)

std::string FormatTextUnchecked(const char* format, ...);

}  // namespace dolvanik::res
