#pragma once

#include <string>

namespace dolvanik::platform {

// The system's text for an error number in the user's language; empty when the system has no
// text for it.
std::string SystemErrorText(int code);

}  // namespace dolvanik::platform
