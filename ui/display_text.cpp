/*
 * Rewrites raw bytes as valid UTF-8 for display, keeping each well-formed sequence and replacing
 * each other byte, then wraps the result as a wx string.
 */
#include "ui/display_text.h"

#include <unicode/utf8.h>

namespace dolvanik {

std::string DisplayUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t length = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        // U8_NEXT moves i past one sequence and sets c negative when that sequence is ill-formed.
        U8_NEXT(data, i, length, c);
        if (c < 0) {  // this byte begins no valid sequence: it alone is replaced
            out += "\xEF\xBF\xBD";
            // Going on just after the bad byte keeps what follows it: the bytes 0xC3 0x41 give
            // U+FFFD, then 'A'.
            i = start + 1;
        } else {
            out.append(bytes.substr(start, i - start));
        }
    }
    return out;
}

wxString ShownText(std::string_view bytes) {
    return wxString::FromUTF8(DisplayUtf8(bytes));
}

}  // namespace dolvanik
