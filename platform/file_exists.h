#pragma once

#include <string>

namespace dolvanik::platform {

// Whether something exists at the path (a trailing separator is allowed and then requires a
// directory, as the system's own lookup does).
bool PathExists(const std::string& path);

}  // namespace dolvanik::platform
