// Opening the files of one directory after another relative to that directory: the system then
// looks up only each file's own name instead of every directory of its path again.
#pragma once

#include <string>

namespace dolvanik::platform {

class DirectoryCache {
  public:
    DirectoryCache() = default;
    ~DirectoryCache();
    DirectoryCache(const DirectoryCache&) = delete;
    DirectoryCache& operator=(const DirectoryCache&) = delete;

    // Opens `path` for reading with `flags` relative to its directory, which stays open for the
    // next file of the same directory. Returns the descriptor, or -1 with errno set. When the
    // file cannot be opened so (or its directory cannot), the whole path is opened, so that a
    // failure is the one the plain open would have met.
    int Open(const std::string& path, int flags);

    // Closes the directory held.
    void Close();

  private:
    std::string dir_;  // with its trailing separator
    int fd_ = -1;
};

}  // namespace dolvanik::platform
