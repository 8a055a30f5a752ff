/*
 * Turns seconds and system error codes into the German texts shown to the user.
 */
#include "engine/compare_document.h"
#include "platform/system_error.h"
#include "res/format_text.h"

namespace dolvanik {

// 3725 seconds split into 1, 2 and 5, giving "1:02:05 Std"; 125 seconds give "2:05 Min".
std::string FormatDuration(uint32_t s) {
    const uint32_t h = s / 3600;
    const uint32_t m = (s % 3600) / 60;
    const uint32_t sec = s % 60;
    if (h > 0) return res::FormatText("%u:%02u:%02u Std", h, m, sec);
    if (m > 0) return res::FormatText("%u:%02u Min", m, sec);
    return res::FormatText("%u Sekunden", sec);
}

std::string FormatSystemError(int32_t code) {
    return res::FormatText("%s\nFehlercode = %d", platform::SystemErrorText(code).c_str(), code);
}

}  // namespace dolvanik
