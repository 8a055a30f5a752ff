// What a comparison run tells while it works, as events, and the one thing it asks: whether to
// stop. The run formats no status texts; engine/status_texts makes them from these events for
// both front ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dolvanik {

enum class RunPhase { kReadingDir1, kReadingDir2, kContents };

class ProgressSink {
  public:
    virtual ~ProgressSink() = default;

    virtual void PhaseStarted(RunPhase phase) = 0;
    // A file was read (`records`: the records so far; `dir2FilesRead`: the files of directory 2
    // read so far, 0 while directory 1 is read), or a pass is over (`passDone`).
    virtual void FilesRead(int32_t records, int32_t dir2FilesRead, bool passDone) = 0;
    // The content comparison of one pair begins.
    virtual void PairStarted(std::string_view name) = 0;
    // Bytes compared so far of all pairs, after each chunk (`pairDone`: between two pairs).
    virtual void BytesDone(int64_t done, int64_t total, bool pairDone) = 0;
    // The content phase is over (also when it was stopped).
    virtual void ContentsDone(int64_t done, int64_t total) = 0;
    // The run was stopped; `records` are left of its records: none, or with `kept` those whose
    // flag it had settled.
    virtual void Cancelled(int32_t records, bool kept) = 0;
    // A failure the user reads (and, when `logged`, the log gets); the run goes on.
    virtual void Failure(const std::string& text, bool logged) = 0;
    // A path as a failure text names it. A front end may show names otherwise: the terminal
    // writes their control characters escaped, so that a line feed in a name cannot pass for a
    // line of a message.
    virtual std::string PathInMessage(const std::string& path) { return path; }
    // A directory of the scan could not be listed (`code`: the system's error number); the scan
    // counts it as empty.
    virtual void DirectoryUnreadable(const std::string& path, int code) = 0;

    // True when the user asked to stop (Escape, Ctrl-C).
    virtual bool CancelRequested() = 0;
};

}  // namespace dolvanik
