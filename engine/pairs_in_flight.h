// Reading the pairs of the content comparison ahead of it. Threads of their own take the pairs
// in the order the comparison announces them and compare each whole pair; the comparison takes
// their findings in that order, waiting (asleep) only for a pair that is not yet read. What the
// user sees comes from the comparison alone: it announces each pair, counts its bytes, and
// reads a pair again itself whenever a thread could not settle it or its files changed since
// they were read, so that every message and verdict is the one of a comparison that reads each
// pair when it announces it.
#pragma once

#include <atomic>
#include <chrono>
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
    // Pair number `pair` of the comparison. Called on the reading threads.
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
        std::chrono::steady_clock::duration took{};  // how long the reading took, once settled
    };

    // Starts `threads` threads over `pairs` pairs. Throws std::system_error when not even one
    // thread can be had, std::bad_alloc when the buffers cannot (the comparison then reads
    // every pair itself).
    PairsInFlight(size_t pairs, PairAt pairAt, MakeReader makeReader, size_t threads);
    // Stops the threads and waits for them; no file they opened stays open.
    ~PairsInFlight();
    PairsInFlight(const PairsInFlight&) = delete;
    PairsInFlight& operator=(const PairsInFlight&) = delete;

    // What is known of pair `pair`: waits until it is settled or has more than `chunksSeen`
    // chunks found equal. The pairs are asked for in order; asking for one lets go of those
    // before it, so that the threads may read further ahead.
    Progress Wait(size_t pair, int64_t chunksSeen);

    // How many pairs the threads read ahead of the comparison at most.
    static constexpr size_t kPairsAhead = 32;

  private:
    struct Reader {
        std::unique_ptr<SideReader> side[2];
        std::unique_ptr<char[]> buffer[2];
    };
    struct Slot {
        size_t pair = static_cast<size_t>(-1);
        Progress progress;
    };

    void Work(Reader& reader);
    // Reads pair `pair` with `reader`; the result goes into its slot.
    void ReadPair(Reader& reader, size_t pair, const Pair& names);
    // Records what is known of `pair` (under the lock) and wakes the comparison when it waits
    // for that.
    void Publish(size_t pair, Finding finding, int64_t chunksEqual, platform::FileClock start,
                 std::chrono::steady_clock::duration took = {});

    const size_t pairs_;
    const PairAt pairAt_;
    std::vector<Reader> readers_;
    std::mutex mutex_;
    std::condition_variable workCv_;  // a thread waits for room ahead of the comparison
    std::condition_variable pairCv_;  // the comparison waits for a pair
    std::vector<Slot> slots_;         // pair p in slot p % kPairsAhead
    size_t next_ = 0;                 // the next pair a thread takes
    size_t reached_ = 0;              // the pair the comparison has come to
    size_t threadsWaiting_ = 0;
    size_t waitedFor_ = static_cast<size_t>(-1);  // the pair the comparison sleeps for
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace dolvanik
