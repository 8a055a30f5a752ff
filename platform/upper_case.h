#pragma once

#include <string>
#include <string_view>

namespace dolvanik::platform {

// The text with every code point of valid UTF-8 replaced by its simple upper case; bytes that
// are not valid UTF-8 stay as they are. Two names that differ only in letter case give the same
// result, which is how names of the two trees are paired.
std::string UpperCase(std::string_view text);

}  // namespace dolvanik::platform
