#include "platform/file_exists.h"

#include <sys/stat.h>

namespace dolvanik::platform {

bool PathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace dolvanik::platform
