// The content comparison of the pairs of equal size: the two algorithms, the bytes they count
// for the gauge, and the read buffers they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/progress_sink.h"
#include "engine/tree_source.h"

namespace dolvanik::platform {
class DeferredClose;
class DirectoryCache;
}  // namespace dolvanik::platform

namespace dolvanik {

class DigestsInFlight;
class PairsInFlight;
class SideReader;

// Chunk size of the content comparison.
inline constexpr size_t kCompareChunkSize = 512000;

// What the content comparison of a pair found.
enum class PairContent {
    kEqual,      // both files read to the scan's size, no difference
    kDifferent,  // a difference was found
    // Not compared to the end: a file could not be opened or read, is no regular file, or is
    // not what the scan saw (another size, or it changed while it was read). The failure has
    // been reported; its text is PairFailure().
    kUnreadable,
    // Not known: one side is a manifest without a digest the other side can be compared by.
    kUnchecked,
};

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

    // Content comparison of the pair `name` (`nameInDir2` is its spelling in directory 2) of
    // `size` bytes, the size the scan saw on both sides. Escape is polled between chunks; a
    // cancelled pair comes back with `cancelled` set, and its result means nothing.
    PairContent CompareContentsCFile(std::string_view name, int64_t size,
                                     std::string_view nameInDir2);
    PairContent CompareContentsReadFile(std::string_view name, int64_t size,
                                        std::string_view nameInDir2);

    // The pairs of a run, read ahead of their comparison on threads of their own (see
    // PairsInFlight); `pairAt` names pair number n, and is called on those threads. nullptr when
    // no thread or memory can be had: ComparePair then reads each pair itself.
    std::unique_ptr<PairsInFlight> ReadAhead(
        size_t pairs,
        std::function<void(size_t pair, std::string& name1, std::string& name2, int64_t& size)>
            pairAt);
    // The content comparison of pair number `pair` of `ahead` (as the two functions above, by
    // the algorithm `readFile` names): the same announcement, counts, messages and result, from
    // what the threads of `ahead` found where they could settle the pair and its files have
    // not changed since. `ahead` may be nullptr.
    PairContent ComparePair(bool readFile, PairsInFlight* ahead, size_t pair, std::string_view name,
                            int64_t size, std::string_view nameInDir2);

    // The content comparison of pair number `pair` of `digests`, a run with a tree on another
    // machine, by the SHA-256 digests of its two files: the same announcement, counts, failure
    // texts (for the algorithm `readFile`) and result as ComparePair. When a tree cannot be
    // reached the pair comes back with `cancelled` set and `treeLost` naming its side.
    PairContent ComparePairByDigests(bool readFile, DigestsInFlight& digests, size_t pair,
                                     std::string_view name, int64_t size,
                                     std::string_view nameInDir2);

    // Whether the files of the last pair of ComparePair seem to come from a disk rather than
    // from memory: its reading waited for the system, or (read here) took longer than memory
    // would have.
    bool PairFromDisk() const { return pairFromDisk_; }

    // The texts reported for the last pair that came back kUnreadable, one a line.
    const std::string& PairFailure() const { return pairFailure_; }

    std::string runDir1;  // the directories of the pairs, ending in the separator
    std::string runDir2;
    int64_t totalBytes = 0;  // the bytes of all pairs of the run
    int64_t doneBytes = 0;   // counted as compared so far
    bool cancelled = false;  // Escape came inside a pair
    int treeLost = 0;        // the side whose tree could not be reached any more, else 0

  private:
    // The buffers, obtained once for the life of this object.
    struct CompareBuffers {
        std::unique_ptr<char[]> first{new char[kCompareChunkSize]};
        std::unique_ptr<char[]> second{new char[kCompareChunkSize]};
    };
    CompareBuffers* Buffers();
    CompareBuffers* BeginPair(std::string_view name);
    // The two algorithms once the pair is announced.
    PairContent ReadCFile(const std::string& path1, const std::string& path2, int64_t size,
                          CompareBuffers* buffers);
    PairContent ReadReadFile(const std::string& path1, const std::string& path2, int64_t size,
                             CompareBuffers* buffers);
    // The announced pair as the threads of `ahead` found it, counted and told as the algorithm
    // `readFile` counts and tells it. False when the comparison must read the pair itself: the
    // threads could not settle it, or a file changed since it was read. `content` is the result
    // otherwise (also for a pair cancelled in the middle).
    bool FromAhead(bool readFile, PairsInFlight& ahead, size_t pair, std::string_view name,
                   int64_t size, std::string_view nameInDir2, PairContent& content);
    // The reader of side 1 or 2 that tells whether a file changed since it was read ahead;
    // nullptr without memory for it.
    SideReader* Checker(int side);
    // A failure of the pair: shown, logged when `logged`, and kept in the pair's failure text.
    void Fail(const std::string& text, bool logged = true);
    void ReportReadError(const std::string& path1, const std::string& path2, int code);
    // Whether the file opened at `path` is what the scan saw: a regular file of `size` bytes.
    // Reports it when not.
    bool AsScanned(const std::string& path, bool regular, int64_t sizeAtOpen, int64_t size);
    // Whether the reads of the two files that gave `n1` and `n2` bytes gave what the scan's
    // `size` leaves from `position` (a whole chunk, the rest, or nothing at the end). Reports
    // each file that changed when not.
    bool ReadsAsScanned(const std::string& path1, size_t n1, const std::string& path2, size_t n2,
                        int64_t position, int64_t size);
    // The verdict on the pair just read: unreadable when it failed.
    PairContent Verdict(bool differs) const;
    bool CompareChunk(const char* a, const char* b, size_t n, int64_t savedDone, int64_t size);
    bool CancelBetweenChunks();
    // The directories the files of side 1 or 2 are opened in, held until Finish.
    platform::DirectoryCache* Directories(int side);
    // The thread that closes the compared files, kept until Finish; nullptr when there is none
    // to be had (each file is then closed here).
    platform::DeferredClose* Closer();

    ProgressSink* sink_;
    std::string pairFailure_;
    bool pairFromDisk_ = false;
    std::unique_ptr<CompareBuffers> buffers_;
    std::unique_ptr<SideReader> checkers_[2];
    std::unique_ptr<platform::DirectoryCache> directories_[2];
    std::unique_ptr<platform::DeferredClose> closer_;
    bool closerFailed_ = false;
};

// The failure texts of a pair whose files, shown as `path1` and `path2`, were hashed with the
// outcomes `first` and `second`, in the order in which the algorithm `readFile` meets them when it
// reads the pair: the opening of both files, what each is, then the reading. None when both were
// hashed to their end.
std::vector<std::string> DigestFailureTexts(bool readFile, const std::string& path1,
                                            const TreeDigest& first, const std::string& path2,
                                            const TreeDigest& second);
// The system's text for `code` as a failure text names it: EXDEV, which only a far end gives, is a
// name that leads out of the compared tree.
std::string ReadFailureDetail(int code);

}  // namespace dolvanik
