// Reading a file for the content comparison, in the two ways the user can choose between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace dolvanik::platform {

class DeferredClose;
class DirectoryCache;

// A failed open or read of a StreamFile, carrying the system's error number.
//
// The one exception of this layer (see system_error.h): the first algorithm stands for the
// framework's file class, whose open and reads throw its file exception, and the content
// comparison's loop for it is written around that throw. Returning error numbers there would
// reshape that hot loop for no difference a user could see.
struct FileException {
    int code;
};

// "Algorithmus1 (CFile)": a standard library file stream. The constructor opens the file for
// reading and throws FileException when it cannot; Read fills up to `count` bytes, returns 0 at
// the end and throws FileException on a read error.
//
// Only regular files are read. Anything else (a fifo, a device, a directory) reads as empty, so
// that a fifo without a writer or an endless device can never stop the comparison; IsRegular
// tells the caller, which compares no such file.
//
// Both classes save the system call that would only confirm the end: they ask for no more than
// the file's size at its open leaves (the stream itself would read on until the system returns
// nothing), and a read that reaches that size is the end: the next Read returns 0 without asking
// the system. So a file that grows after its open is read up to its size at the open only, by
// both alike; a file that shrinks reads short. A file the system reports with no size (those of
// the kernel's) is read up to the read that returns nothing.
// `directories`, when given, opens the file relative to its directory (see DirectoryCache).
class StreamFile {
  public:
    explicit StreamFile(const std::string& path, DirectoryCache* directories = nullptr);
    ~StreamFile();
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    size_t Read(char* buffer, size_t count);

    bool IsRegular() const { return regular_; }
    int64_t SizeAtOpen() const { return size_; }

  private:
    std::unique_ptr<std::filebuf> buffer_;
    bool regular_ = false;
    int64_t size_ = 0;  // when it was opened
    int64_t position_ = 0;
    bool atEnd_ = false;
};

// "Algorithmus2 (ReadFile)": plain system reads on a descriptor. Open and Read return 0 or the
// system's error number. Non-regular files read as empty, as with StreamFile.
class HandleFile {
  public:
    HandleFile() = default;
    ~HandleFile();
    HandleFile(const HandleFile&) = delete;
    HandleFile& operator=(const HandleFile&) = delete;

    // `closer`, when given, closes the file (see DeferredClose).
    int Open(const std::string& path, DirectoryCache* directories = nullptr,
             DeferredClose* closer = nullptr);
    // Fills up to `count` bytes; `bytesRead` is 0 at the end.
    int Read(char* buffer, size_t count, size_t& bytesRead);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // What the open found: whether it is a regular file, and its size then.
    bool IsRegular() const { return regular_; }
    int64_t SizeAtOpen() const { return size_; }

  private:
    int fd_ = -1;
    DeferredClose* closer_ = nullptr;
    bool regular_ = false;
    int64_t size_ = 0;  // when it was opened
    int64_t position_ = 0;
    bool atEnd_ = false;
};

// Reading a pair's files ahead of the moment its comparison is announced, and telling then
// whether what was read is still what the files hold.

// A point on the clock the system stamps a file's last change of status with (its coarse real
// time, which moves in ticks of a few milliseconds).
struct FileClock {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
};
FileClock FileClockNow();

// Opens a file for the comparison's reads as the two classes do (without blocking, never as a
// terminal), without asking for its status; with `followLinks` false a symbolic link fails with
// ELOOP. Returns 0 with the descriptor in `fd`, or the system's error number.
int OpenToRead(const std::string& path, DirectoryCache* directories, int& fd,
               bool followLinks = true);
// How often the calling thread has waited for the system so far (its voluntary context
// switches): a read that waits for a disk adds one, a read from memory none, and a thread that
// only loses the processor to others (a busy machine) none either.
int64_t ThreadWaits();
// One read of up to `count` bytes. A regular file gives fewer only at its end, so that a short
// read is its end without a read that finds nothing; anything else may give fewer at any time
// (and is then not what the scan saw). Returns 0 or the system's error number.
int ReadUpTo(int fd, char* buffer, size_t count, size_t& got);
// True when the file at `path` is a regular file of `size` bytes whose status has not changed
// since `since`: what was read of it after `since` is what it holds now. Any write, truncation,
// replacement (a rename onto the path, or a new file) or change of permissions after `since`
// stamps the file with a later time; so does one a little before (within the clock's tick),
// which only costs a second reading.
bool UnchangedSince(const std::string& path, DirectoryCache* directories, int64_t size,
                    FileClock since);

}  // namespace dolvanik::platform
