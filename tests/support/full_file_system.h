// A tiny file system (tmpfs) filled up, for writes that fail as on a full disk: a new file can
// be made in it, but not a byte written.
#pragma once

#include <string>

namespace dolvanik::test {

class FullFileSystem {
  public:
    // Mounting needs the right to; without it Path() is empty and Reason() says why.
    FullFileSystem();
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    // The mounted directory, ending in "/"; empty when it could not be made.
    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }

  private:
    std::string mountPoint_;
    std::string path_;
    std::string reason_;
};

}  // namespace dolvanik::test
