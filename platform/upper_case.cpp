/*
 * Upper-cases UTF-8 text one code point at a time: ASCII bytes are mapped directly, other code
 * points go through ICU's simple upper-case mapping and are encoded again, and invalid sequences
 * are copied unchanged.
 */
#include "platform/upper_case.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/ascii_case.h"

namespace dolvanik::platform {

std::string UpperCase(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        uint8_t b = bytes[i];
        if (b < 0x80) {  // the common case, without a trip through ICU
            result.push_back(AsciiUpper(static_cast<char>(b)));
            ++i;
            continue;
        }
        int32_t start = i;
        UChar32 c;
        // U8_NEXT moves `i` past the sequence even when it is invalid, so `start`..`i` always
        // covers the bytes it consumed.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {  // not valid UTF-8: the bytes stay as they were
            result.append(text.substr(start, i - start));
            continue;
        }
        UChar32 upper = u_toupper(c);
        uint8_t encoded[U8_MAX_LENGTH];
        int32_t n = 0;
        UBool error = false;
        // For example, "é" (C3 A9) becomes U+00C9, appended as C3 89.
        U8_APPEND(encoded, n, U8_MAX_LENGTH, upper, error);
        if (error) {
            result.append(text.substr(start, i - start));
        } else {
            result.append(reinterpret_cast<const char*>(encoded), n);
        }
    }
    return result;
}

}  // namespace dolvanik::platform
