/*
 * Escapes a byte string for display on a terminal by writing C0 controls, DEL and UTF-8-encoded C1
 * controls as "\xHH". All other bytes, including invalid UTF-8, pass through unchanged.
 */
#include "cli/terminal_text.h"

#include <cstdio>

namespace dolvanik::cli {
namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    char escaped[5];
    // Five bytes hold the four characters of "\xHH" plus the terminating NUL.
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    out += escaped;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text, bool keepLineFeeds) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // This test comes before the control check, which would otherwise escape the line feed.
        if (byte == '\n' && keepLineFeeds) {
            out += '\n';
        } else if (byte < 0x20 || byte == 0x7f) {
            AppendEscaped(out, byte);
        } else if (byte == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // A C1 control in UTF-8 (U+0080 ... U+009F): both of its bytes.
            AppendEscaped(out, byte);
            // The pre-increment consumes the second byte, so the loop does not look at it again.
            AppendEscaped(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace dolvanik::cli
