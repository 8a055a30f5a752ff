/*
 * Converts raw name bytes for display by walking them from left to right. ValidSequenceLength
 * decides how many bytes at each position form one well-formed UTF-8 character. DisplayUtf8 then
 * copies those bytes, or writes U+FFFD for a single bad byte and moves on by one.
 */
#include "results/display_text.h"

namespace dolvanik {
namespace {

// Length of the valid UTF-8 sequence at `i`, or 0.
size_t ValidSequenceLength(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t length;
    uint32_t min;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
        length = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and the surrogate range; for example E0 80 80
    // decodes to 0, below the minimum 0x800, so it gives 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string DisplayUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = ValidSequenceLength(bytes, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Advancing by only one byte means a cut-off "E2 82" becomes two replacement
            // characters, one for each byte.
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace dolvanik
