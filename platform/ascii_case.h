// Case folding of the ASCII letters only, for keys and orders that must not depend on the
// user's locale (profile keys, the list's order of names, the fast path of the pairing key).
#pragma once

namespace dolvanik::platform {

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace dolvanik::platform
