// Names are raw bytes from the file system and need not be valid UTF-8; only what is shown is
// converted, each invalid byte becoming the replacement character U+FFFD.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

namespace dolvanik {

// The text as valid UTF-8: valid sequences kept, every other byte replaced.
std::string DisplayUtf8(std::string_view bytes);

// The same as a window text.
wxString ShownText(std::string_view bytes);

}  // namespace dolvanik
