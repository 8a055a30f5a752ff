// The optional log file: every step and failure of a transfer and the read errors of a
// comparison. A log that cannot be opened is left out. A write that fails does not stop the work
// either, but it is kept, so that the front end can say once that the log is incomplete.
#pragma once

#include <cstdio>
#include <string>

namespace dolvanik {

class LogFile {
  public:
    LogFile() = default;
    ~LogFile() { Close(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens `path` unless it is empty or a log is open already: `append` false starts an empty
    // file, true keeps the contents and writes at the end. No other process of this user that
    // honours locks can open the file for writing while it is open here.
    bool Open(const std::string& path, bool append);
    // False when the last of the log could not be written out.
    bool Close();
    // The text with each line feed written as CR LF, then CR LF. True without writing when no
    // log is open; false when the file refused the write.
    bool Write(const std::string& text);
    bool IsOpen() const { return file_ != nullptr; }
    // The log's name as it was opened (also after Close), empty when none was.
    const std::string& Path() const { return path_; }

    // The system's error number of the first write, flush or close that failed since the log was
    // opened or this was last asked; 0 when none did. Asking forgets it: each run or transfer
    // reports its own failure once.
    int TakeWriteError();

  private:
    void NoteFailure();

    std::FILE* file_ = nullptr;
    std::string path_;
    int writeError_ = 0;
};

}  // namespace dolvanik
