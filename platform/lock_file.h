// An advisory lock held on a lock file: between programs that take the same lock, one at a time
// changes what the lock guards.
#pragma once

#include <string>

namespace dolvanik::platform {

class LockFile {
  public:
    // Takes the lock on `path`, creating the file. Waits while another program holds it, but
    // not for ever: after `waitMs` milliseconds it gives up (a program that hangs holding it
    // must not hang this one too). Not held when the file cannot be created, or is no regular
    // file, or is a symbolic link.
    explicit LockFile(std::string path, int waitMs = 10000);
    // Removes the file and releases the lock: no lock file stays behind.
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool Held() const { return fd_ >= 0; }

  private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace dolvanik::platform
