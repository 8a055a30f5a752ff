#include "platform/system_error.h"

#include <locale.h>
#include <string.h>

namespace dolvanik::platform {

std::string SystemErrorText(int code) {
    // strerror invents "Unknown error N" for numbers it does not know; the description table
    // tells which numbers really have a text.
    if (::strerrordesc_np(code) == nullptr) return std::string();
    locale_t userLocale = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (userLocale == static_cast<locale_t>(0)) return ::strerrordesc_np(code);
    std::string text = ::strerror_l(code, userLocale);
    ::freelocale(userLocale);
    return text;
}

}  // namespace dolvanik::platform
