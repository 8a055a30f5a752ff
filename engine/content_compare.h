// The content comparison of the pairs of equal size: the two algorithms, the bytes they count
// for the gauge, and the read buffers they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/progress_sink.h"

namespace dolvanik::platform {
class DeferredClose;
class DirectoryCache;
class SideThread;
}  // namespace dolvanik::platform

namespace dolvanik {

// Chunk size of the content comparison.
inline constexpr size_t kCompareChunkSize = 512000;

class ContentComparison {
  public:
    explicit ContentComparison(ProgressSink* sink = nullptr);
    ~ContentComparison();
    ContentComparison(const ContentComparison&) = delete;
    ContentComparison& operator=(const ContentComparison&) = delete;

    void SetSink(ProgressSink* sink) { sink_ = sink; }

    // The start of a run's content phase: its directories, no bytes counted, no cancel.
    void Start(const std::string& dir1, const std::string& dir2);
    // The end of a run's content phase: the other threads end, the files they were still to
    // close are closed, and so are the directories held open, so that none of them outlives the
    // run. The buffers stay.
    void Finish();

    // Content comparison of the pair `name` (`nameInDir2` is its spelling in directory 2).
    // True when no difference was found: equal, or the comparison failed. Escape is polled
    // between chunks; a cancelled pair returns true with `cancelled` set, and its result means
    // nothing.
    bool CompareContentsCFile(std::string_view name, int64_t size, std::string_view nameInDir2);
    bool CompareContentsReadFile(std::string_view name, int64_t size, std::string_view nameInDir2);

    std::string runDir1;  // the directories of the pairs, ending in the separator
    std::string runDir2;
    int64_t totalBytes = 0;  // the bytes of all pairs of the run
    int64_t doneBytes = 0;   // counted as compared so far
    bool cancelled = false;  // Escape came inside a pair

  private:
    // The buffers, obtained once for the life of this object.
    struct CompareBuffers {
        std::unique_ptr<char[]> first{new char[kCompareChunkSize]};
        std::unique_ptr<char[]> second{new char[kCompareChunkSize]};
    };
    CompareBuffers* Buffers();
    CompareBuffers* BeginPair(std::string_view name);
    void ReportReadError(const std::string& path1, const std::string& path2, int code);
    bool CompareChunk(const char* a, const char* b, size_t n, int64_t savedDone, int64_t size);
    bool CancelBetweenChunks();
    // The thread that reads the second file of a pair of `size` bytes while this one reads the
    // first; nullptr when the pair is read here alone (a small pair, or no thread to be had).
    platform::SideThread* SideReader(int64_t size);
    // The directories the files of side 1 or 2 are opened in, held until Finish.
    platform::DirectoryCache* Directories(int side);
    // The thread that closes the compared files, kept until Finish; nullptr when there is none
    // to be had (each file is then closed here).
    platform::DeferredClose* Closer();

    ProgressSink* sink_;
    std::unique_ptr<CompareBuffers> buffers_;
    std::unique_ptr<platform::SideThread> sideThread_;
    bool sideThreadFailed_ = false;
    std::unique_ptr<platform::DirectoryCache> directories_[2];
    std::unique_ptr<platform::DeferredClose> closer_;
    bool closerFailed_ = false;
};

}  // namespace dolvanik
