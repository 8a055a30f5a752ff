// Reading the pairs of the content comparison ahead of it. Threads of their own take the pairs
// in the order the comparison announces them: small ones many at once where the readers can
// (each file opened, read and closed by the system without a call of its own), larger ones one
// after the other, chunk by chunk. The comparison takes their findings in that order, waiting
// (asleep) only for a pair not yet read. What the user sees comes from the comparison alone: it
// announces each pair, counts its bytes, and reads a pair itself whenever a thread could not
// settle it or its files changed since they were read, so that every message and verdict is the
// one of a comparison that reads each pair when it announces it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/side_reader.h"
#include "platform/compare_file.h"

namespace dolvanik {

class PairsInFlight {
  public:
    struct Pair {
        std::string name1;  // relative to directory 1
        std::string name2;  // relative to directory 2
        int64_t size = 0;   // the size the scan saw on both sides
    };
    // Pair number `pair` of the comparison. Called on the comparison's thread.
    using PairAt = std::function<void(size_t pair, Pair& into)>;
    // A reader of side 1 or 2; each reading thread gets one of each.
    using MakeReader = std::function<std::unique_ptr<SideReader>(int side)>;

    enum class Finding {
        kReading,    // not read to its end yet
        kEqual,      // read to its end, no difference
        kDifferent,  // a difference in chunk number `chunksEqual` (counted from 0)
        // Not settled here: a file could not be opened or read, or did not read as the scan
        // saw it (or the reading was stopped). The comparison reads the pair itself.
        kUnsettled,
    };
    struct Progress {
        Finding finding = Finding::kReading;
        int64_t chunksEqual = 0;    // chunks of kCompareChunkSize read and found equal so far
        platform::FileClock start;  // when the reading of the pair began
        bool linkFree = false;      // both files opened without following a link
        bool waited = false;        // its first chunk waited for the system: it came from a disk
    };

    // Starts `threads` threads over `pairs` pairs, whose files `checkers` (one a side, used on
    // the comparison's thread) follow from before they are read. Throws std::system_error when
    // not even one thread can be had, std::bad_alloc when the buffers cannot (the comparison
    // then reads every pair itself).
    PairsInFlight(size_t pairs, PairAt pairAt, MakeReader makeReader, SideReader* checkers[2],
                  size_t threads);
    // Stops the threads and waits for them; no file they opened stays open.
    ~PairsInFlight();
    PairsInFlight(const PairsInFlight&) = delete;
    PairsInFlight& operator=(const PairsInFlight&) = delete;

    // What is known of pair `pair`: waits until it is settled or has more than `chunksSeen`
    // chunks found equal. The pairs are asked for in order; asking for one lets go of those
    // before it, so that the threads may read further ahead.
    Progress Wait(size_t pair, int64_t chunksSeen);

    // How many pairs are named to the threads ahead of the comparison at most.
    static constexpr size_t kPairsAhead = 256;
    // How many small pairs the comparison, once asleep, waits for before it wakes: a wake-up
    // costs the system about what reading a small pair does.
    static constexpr size_t kWakeRun = 64;
    // The largest file read whole by a reader's Start; larger ones are read chunk by chunk.
    static constexpr int64_t kWholeFile = 64 * 1024 - 1;

  private:
    struct Reader {
        std::unique_ptr<SideReader> side[2];
        std::unique_ptr<char[]> buffer[2];  // a chunk for each side
        // For the files started: room for kWholeFile + 1 bytes a file, of each side.
        unsigned slots = 0;
        std::unique_ptr<char[]> whole[2];
    };
    struct Slot {
        size_t pair = static_cast<size_t>(-1);
        Pair names;
        Progress progress;
    };
    // A pair of the files a thread has started.
    struct Started {
        size_t pair = 0;
        int64_t size = 0;
        platform::FileClock start;
        bool over[2] = {false, false};
        int error[2] = {0, 0};
        size_t bytes[2] = {0, 0};
    };

    // Names the pairs up to `pair` + kPairsAhead to the threads (under the lock).
    void Prepare(size_t upTo);
    void Work(Reader& reader);
    // The next pair for a thread: waits for one with `wait`, else takes one only if it is there
    // and, with `wholeOnly`, small enough to read whole. False when there is none (or at the
    // end, or when stopped).
    bool Take(size_t& pair, bool wait, bool wholeOnly);
    // Reads pair `pair` chunk by chunk with `reader`; the result goes into its slot.
    void ReadPair(Reader& reader, size_t pair);
    // Records what is known of `pair` (under the lock) and wakes the comparison when it waits
    // for that.
    void Publish(size_t pair, const Progress& progress);
    const Slot& SlotOf(size_t pair) const { return slots_[pair % kPairsAhead]; }
    Slot& SlotOf(size_t pair) { return slots_[pair % kPairsAhead]; }

    const size_t pairs_;
    const PairAt pairAt_;
    SideReader* checkers_[2];
    std::vector<Reader> readers_;
    std::mutex mutex_;
    std::condition_variable workCv_;  // a thread waits for a pair to read
    std::condition_variable pairCv_;  // the comparison waits for a pair
    std::vector<Slot> slots_;         // pair p in slot p % kPairsAhead
    size_t prepared_ = 0;             // the pairs below are named to the threads
    size_t next_ = 0;                 // the next pair a thread takes
    size_t ready_ = 0;                // the pairs below are settled
    size_t threadsWaiting_ = 0;
    size_t waitedFor_ = static_cast<size_t>(-1);  // the pair the comparison sleeps for
    size_t wakeAt_ = 0;  // it sleeps until the pairs below this are settled
    // Wakes the comparison when it sleeps though its pair is settled: a thread is about to wait
    // or to read a large pair. Under the lock.
    void Nudge();
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace dolvanik
