#pragma once

#include <string>

namespace dolvanik::platform {

// Whether something exists at the path (a trailing separator is allowed and then requires a
// directory, as the system's own lookup does).
bool PathExists(const std::string& path);

// Whether the directory is the root of the file system, however it is spelt ("/", "//", "/.",
// a link to it). A directory that cannot be looked up is the root only when it is spelt as
// nothing but separators.
bool IsRootDirectory(const std::string& path);

}  // namespace dolvanik::platform
