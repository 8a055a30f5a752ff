// Where the files of one side of a comparison are read from when their pairs are read ahead of
// the comparison. The comparison asks one reader per side and thread; the local one reads this
// machine's files, one of a tree elsewhere may answer from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/compare_file.h"

namespace dolvanik {

class SideReader {
  public:
    virtual ~SideReader() = default;

    // Opens the file `name` (relative to the side's directory) for reading; it stays open until
    // Close or the next Open. Returns 0, or the system's error number.
    virtual int Open(std::string_view name) = 0;
    // Reads up to `count` bytes of the open file into `buffer`; fewer only at its end. Returns 0
    // or the system's error number.
    virtual int Read(char* buffer, size_t count, size_t& got) = 0;
    virtual void Close() = 0;
    // True when the file `name` is a regular file of `size` bytes that has not changed since
    // `since`, so that what was read of it after `since` is what it holds now.
    virtual bool UnchangedSince(std::string_view name, int64_t size, platform::FileClock since) = 0;
};

// The files under the directory `dir` (ending in the separator) of this machine.
std::unique_ptr<SideReader> MakeLocalReader(const std::string& dir);

}  // namespace dolvanik
