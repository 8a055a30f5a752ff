// Small directory trees for the tests, made in a temporary directory that is removed again.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dolvanik::test {

// A fresh directory under $TMPDIR (default /tmp), readable by every user so that tests can run
// the program as an unprivileged user on it; removed with everything in it at destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, ending in "/".
    const std::string& Path() const { return path_; }
    // Path() + relative.
    std::string operator/(const std::string& relative) const { return path_ + relative; }

  private:
    std::string path_;
};

// Creates the file (and its missing parent directories) with that content, mode 0644.
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
// Creates every missing directory of the path, mode 0755.
void MakeDirs(const std::string& path);
// Sets the last-write time (and the access time) of the path, without following a link.
void SetMtime(const std::string& path, int64_t seconds, long nanoseconds = 0);
// A sparse file of `size` bytes whose only data is `lastByte` at its end (size > 0), or, when
// `firstByte` is given (not -1), that byte at offset 0 too.
void MakeSparseFile(const std::string& path, int64_t size, char lastByte, int firstByte = -1);
void MakeSymlink(const std::string& target, const std::string& path);
void MakeFifo(const std::string& path);
void Chmod(const std::string& path, mode_t mode);
void RemoveTree(const std::string& path);

// A file with `size` bytes of a repeating pattern; `lastByte` replaces the final byte when given.
std::string PatternContent(size_t size, int lastByte = -1);

// The names of a directory in the order the system lists them (without "." and "..").
std::vector<std::string> ListNames(const std::string& dir);

}  // namespace dolvanik::test
