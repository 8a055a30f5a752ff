// Where the files of one side of a comparison come from when their pairs are read ahead of the
// comparison. Each reading thread has a reader of each side, and so has the comparison, which
// asks its own whether a file changed since it was read. The local reader reads this machine's
// files; a reader of a tree elsewhere may answer from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/compare_file.h"

namespace dolvanik {

class SideReader {
  public:
    virtual ~SideReader() = default;

    // One file after the other, on a reading thread.
    //
    // Opens the file `name` (relative to the side's directory) for reading; it stays open until
    // Close or the next Open. With `followLinks` false a symbolic link is not followed (it fails
    // with ELOOP). Returns 0, or the system's error number.
    virtual int Open(const std::string& name, bool followLinks) = 0;
    // Reads up to `count` bytes of the open file into `buffer`; a regular file gives fewer only
    // at its end. Returns 0 or the system's error number.
    virtual int Read(char* buffer, size_t count, size_t& got) = 0;
    virtual void Close() = 0;

    // Many whole files at once, on a reading thread, where the reader can.
    //
    // How many files it reads at once; 0 when it reads none so (Start and Collect are then not
    // called).
    virtual unsigned Slots() { return 0; }
    // Starts reading up to `count` bytes of the file `name` into `buffer` as file `slot` (below
    // Slots(), not busy). `name` and `buffer` stay until the file is over. A symbolic link is
    // not followed: it fails with ELOOP. The reading may fail with EAGAIN where it would have to
    // wait (a disk, a fifo): the caller then reads the file by Open and Read.
    virtual void Start(unsigned slot, const std::string& name, char* buffer, size_t count);
    // Tells `done` of each started file that is over: its slot, 0 or the system's error number,
    // the bytes read. With `wait`, returns only after one is over, when any is busy.
    virtual void Collect(bool wait,
                         const std::function<void(unsigned slot, int error, size_t bytes)>& done);

    // The checks, on the comparison's thread.
    //
    // The file `name` of pair number `pair` (the numbers rising from call to call) is about to
    // be read ahead: from now on the reader notices a change to it, where it can.
    virtual void Follow(size_t pair, const std::string& name);
    // The pairs numbered below `pair` are settled: their files need no more watching.
    virtual void Release(size_t pair);
    // True when the file `name` of pair `pair` is a regular file of `size` bytes that has not
    // changed since `since`, so that what was read of it after `since` is what it holds now.
    // `linkFree`: it was opened without following a link.
    virtual bool UnchangedSince(size_t pair, std::string_view name, int64_t size,
                                platform::FileClock since, bool linkFree) = 0;
};

// The files under the directory `dir` (ending in the separator) of this machine.
std::unique_ptr<SideReader> MakeLocalReader(const std::string& dir);

}  // namespace dolvanik
