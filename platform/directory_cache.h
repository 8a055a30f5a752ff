// Opening the files of one directory after another relative to that directory: the system then
// looks up only each file's own name instead of every directory of its path again.
#pragma once

#include <sys/stat.h>

#include <string>

namespace dolvanik::platform {

class DirectoryCache {
  public:
    DirectoryCache() = default;
    ~DirectoryCache();
    DirectoryCache(const DirectoryCache&) = delete;
    DirectoryCache& operator=(const DirectoryCache&) = delete;

    // Opens `path` with `flags` relative to its directory, which stays open for the next file of
    // the same directory. Returns 0 with the descriptor in `fd`, or the system's error number.
    // When the file cannot be opened so (or its directory cannot), the whole path is opened, so
    // that a failure is the one the plain open would have met.
    int Open(const std::string& path, int flags, int& fd);

    // The status of the file at `path` (links followed), looked up in its directory as Open
    // does. Returns 0, or the system's error number.
    int Status(const std::string& path, struct stat& status);

    // Closes the directory held.
    void Close();

  private:
    // The directory of `path` held open; the offset of the file's own name in `path`, or
    // std::string::npos when its directory cannot be held (the whole path is used then).
    size_t Hold(const std::string& path);

    std::string dir_;  // with its trailing separator
    int fd_ = -1;
};

}  // namespace dolvanik::platform
