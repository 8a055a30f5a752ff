// Path conventions shared by every module: the one separator, and directory strings that end in it.
#pragma once

#include <string>
#include <string_view>

namespace dolvanik::platform {

inline constexpr char kPathSeparator = '/';

// The directory text with exactly the separator added that it lacks at its end; an empty text
// becomes the root.
inline std::string WithTrailingSeparator(std::string dir) {
    if (dir.empty() || dir.back() != kPathSeparator) dir.push_back(kPathSeparator);
    return dir;
}

}  // namespace dolvanik::platform
