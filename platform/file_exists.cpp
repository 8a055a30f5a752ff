/*
 * Existence and root-directory checks built on stat; the root is recognized by comparing device
 * and inode with those of "/".
 */
#include "platform/file_exists.h"

#include <sys/stat.h>

namespace dolvanik::platform {

bool PathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool IsRootDirectory(const std::string& path) {
    struct stat st, root;
    if (::stat(path.c_str(), &st) == 0 && ::stat("/", &root) == 0) {
        return st.st_dev == root.st_dev && st.st_ino == root.st_ino;
    }
    return !path.empty() && path.find_first_not_of('/') == std::string::npos;
}

}  // namespace dolvanik::platform
