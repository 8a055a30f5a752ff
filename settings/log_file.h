// The optional log file: every step and failure of a transfer and the read errors of a
// comparison. Failures to open or write it are silent; the program runs on without a log.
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
    void Close();
    // The text with each line feed written as CR LF, then CR LF. True without writing when no
    // log is open; false when the file refused the write.
    bool Write(const std::string& text);
    bool IsOpen() const { return file_ != nullptr; }

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace dolvanik
