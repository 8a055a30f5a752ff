#include "settings/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dolvanik {

bool LogFile::Open(const std::string& path, bool append) {
    if (path.empty() || file_ != nullptr) return true;
    // Only a regular file is a log. A fifo, a device or a link to one is not even opened when
    // its name shows it, and the open does not wait (for a fifo's reader); what was opened is
    // looked at once more, in case the name changed in between.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The log is held alone while open: a second instance writing the same file would mix its
    // entries into ours.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || (!append && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return false;
    }
    if (append) ::lseek(fd, 0, SEEK_END);
    file_ = ::fdopen(fd, "w");
    if (file_ == nullptr) {
        ::close(fd);
        return false;
    }
    path_ = path;
    writeError_ = 0;
    return true;
}

bool LogFile::Close() {
    if (file_ == nullptr) return true;
    errno = 0;
    const bool ok = std::fclose(file_) == 0;
    if (!ok) NoteFailure();
    file_ = nullptr;
    return ok;
}

void LogFile::NoteFailure() {
    if (writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
}

int LogFile::TakeWriteError() {
    const int code = writeError_;
    writeError_ = 0;
    return code;
}

bool LogFile::Write(const std::string& text) {
    if (file_ == nullptr) return true;
    std::string converted;
    converted.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    converted += "\r\n";
    errno = 0;
    bool ok = std::fwrite(converted.data(), 1, converted.size(), file_) == converted.size();
    // Flushed at once: a log that stops short of the last step tells the user nothing.
    ok = std::fflush(file_) == 0 && ok;
    if (!ok) NoteFailure();
    return ok;
}

}  // namespace dolvanik
