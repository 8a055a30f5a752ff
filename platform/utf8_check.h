#pragma once

#include <string_view>

namespace dolvanik::platform {

// Whether `text` is valid UTF-8 throughout. File names are raw bytes; where a name must become
// Unicode text (JSON, the window's controls) the bytes that are not UTF-8 need other handling.
bool IsValidUtf8(std::string_view text);

}  // namespace dolvanik::platform
