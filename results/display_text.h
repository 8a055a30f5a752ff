// Names are raw bytes from the file system and need not be valid UTF-8; only what is shown is
// converted, each invalid byte becoming the replacement character U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace dolvanik {

// The text as valid UTF-8: valid sequences kept, every other byte replaced.
std::string DisplayUtf8(std::string_view bytes);

}  // namespace dolvanik
