#include "engine/pairs_in_flight.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "engine/cold_read_signal.h"
#include "engine/content_compare.h"

namespace dolvanik {
namespace {

bool ReadWhole(int64_t size) {
    return size > 0 && size <= PairsInFlight::kWholeFile;
}

}  // namespace

PairsInFlight::PairsInFlight(size_t pairs, PairAt pairAt, MakeReader makeReader,
                             SideReader* checkers[2], size_t threads)
    : pairs_(pairs),
      pairAt_(std::move(pairAt)),
      checkers_{checkers[0], checkers[1]},
      slots_(kPairsAhead) {
    readers_.resize(threads);
    for (Reader& reader : readers_) {
        for (int side = 0; side < 2; ++side) {
            reader.side[side] = makeReader(side + 1);
            reader.buffer[side].reset(new char[kCompareChunkSize]);
        }
    }
    Prepare(std::min(pairs_, kPairsAhead));
    threads_.reserve(threads);
    for (Reader& reader : readers_) {
        try {
            threads_.emplace_back([this, &reader] { Work(reader); });
        } catch (const std::system_error&) {
            // Fewer threads read as well, only slower; none at all is the caller's to handle.
            if (threads_.empty()) throw;
            break;
        }
    }
}

PairsInFlight::~PairsInFlight() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    workCv_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void PairsInFlight::Prepare(size_t upTo) {
    // The slots of these pairs were last used by pairs the comparison has settled: no thread
    // touches them until they are named.
    const size_t from = prepared_;
    for (size_t pair = from; pair < upTo; ++pair) {
        Pair& names = SlotOf(pair).names;
        pairAt_(pair, names);
        // Followed before any thread can read them.
        checkers_[0]->Follow(pair, names.name1);
        checkers_[1]->Follow(pair, names.name2);
    }
    if (upTo <= from) return;
    std::lock_guard<std::mutex> lock(mutex_);
    prepared_ = upTo;
    if (threadsWaiting_ > 0) workCv_.notify_all();
}

PairsInFlight::Progress PairsInFlight::Wait(size_t pair, int64_t chunksSeen) {
    checkers_[0]->Release(pair);
    checkers_[1]->Release(pair);
    Prepare(std::min(pairs_, pair + kPairsAhead));
    std::unique_lock<std::mutex> lock(mutex_);
    const Slot& slot = SlotOf(pair);
    for (;;) {
        if (slot.pair == pair &&
            (slot.progress.finding != Finding::kReading || slot.progress.chunksEqual > chunksSeen))
            return slot.progress;
        // A run of small pairs at once; a large one is woken for at each chunk.
        waitedFor_ = pair;
        wakeAt_ = pair + 1;
        while (wakeAt_ < prepared_ && wakeAt_ < pair + kWakeRun &&
               ReadWhole(SlotOf(wakeAt_).names.size))
            ++wakeAt_;
        if (!ReadWhole(slot.names.size)) wakeAt_ = pair + 1;
        pairCv_.wait(lock);
        waitedFor_ = static_cast<size_t>(-1);
    }
}

void PairsInFlight::Publish(size_t pair, const Progress& progress) {
    std::lock_guard<std::mutex> lock(mutex_);
    SlotOf(pair).progress = progress;
    if (progress.finding != Finding::kReading) {
        while (ready_ < next_ && SlotOf(ready_).pair == ready_ &&
               SlotOf(ready_).progress.finding != Finding::kReading)
            ++ready_;
    }
    if (waitedFor_ == static_cast<size_t>(-1)) return;
    if (ready_ >= wakeAt_ || (pair == waitedFor_ && progress.finding == Finding::kReading))
        pairCv_.notify_one();
}

void PairsInFlight::Nudge() {
    if (waitedFor_ != static_cast<size_t>(-1) && ready_ > waitedFor_) pairCv_.notify_one();
}

bool PairsInFlight::Take(size_t& pair, bool wait, bool wholeOnly) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (stop_) return false;
        if (next_ < prepared_) {
            if (wholeOnly && !ReadWhole(SlotOf(next_).names.size)) return false;
            pair = next_++;
            Slot& slot = SlotOf(pair);
            slot.pair = pair;
            slot.progress = Progress{};
            // A large pair keeps this thread a while.
            if (!ReadWhole(slot.names.size)) Nudge();
            return true;
        }
        if (next_ >= pairs_ || !wait) return false;
        Nudge();
        ++threadsWaiting_;
        workCv_.wait(lock);
        --threadsWaiting_;
    }
}

void PairsInFlight::Work(Reader& reader) {
    // Small files many at once where both readers can; the buffers for them are had here, on
    // the thread, or the thread reads every pair chunk by chunk.
    unsigned slots = std::min(reader.side[0]->Slots(), reader.side[1]->Slots());
    const size_t room = static_cast<size_t>(kWholeFile) + 1;
    if (slots > 0) {
        try {
            for (auto& whole : reader.whole) whole.reset(new char[slots * room]);
        } catch (const std::bad_alloc&) {
            slots = 0;
        }
    }
    std::vector<Started> started(slots);
    std::vector<bool> busy(slots, false);
    unsigned inFlight = 0;
    auto start = [&](size_t pair) {
        const unsigned at =
            static_cast<unsigned>(std::find(busy.begin(), busy.end(), false) - busy.begin());
        const Pair& names = SlotOf(pair).names;
        Started& s = started[at];
        s = Started{};
        s.pair = pair;
        s.size = names.size;
        // Taken before the files are opened: any change to them after this can be told.
        s.start = platform::FileClockNow();
        // A byte more than the size: a file that reads short of it ends where the scan saw it
        // end, without a read that only finds the end.
        const auto count = static_cast<size_t>(names.size) + 1;
        reader.side[0]->Start(at, names.name1, reader.whole[0].get() + at * room, count);
        reader.side[1]->Start(at, names.name2, reader.whole[1].get() + at * room, count);
        busy[at] = true;
        ++inFlight;
    };
    for (;;) {
        size_t pair = 0;
        while (inFlight < slots && Take(pair, false, true)) start(pair);
        if (inFlight == 0) {
            if (!Take(pair, true, false)) return;
            if (slots > 0 && ReadWhole(SlotOf(pair).names.size)) {
                start(pair);
            } else {
                try {
                    ReadPair(reader, pair);
                } catch (...) {
                    reader.side[0]->Close();
                    reader.side[1]->Close();
                    Progress unsettled;
                    unsettled.finding = Finding::kUnsettled;
                    Publish(pair, unsettled);
                }
                continue;
            }
        }
        for (int side = 0; side < 2; ++side) {
            reader.side[side]->Collect(true, [&](unsigned at, int error, size_t bytes) {
                started[at].over[side] = true;
                started[at].error[side] = error;
                started[at].bytes[side] = bytes;
            });
        }
        for (unsigned at = 0; at < slots; ++at) {
            if (!busy[at] || !started[at].over[0] || !started[at].over[1]) continue;
            busy[at] = false;
            --inFlight;
            Started& s = started[at];
            if (s.error[0] != 0 || s.error[1] != 0) {
                // A link, a file that must be waited for (from a disk), or one that failed: read
                // the usual way, which follows links, waits for a disk (never for a fifo) and
                // leaves the failures to the comparison.
                ReadPair(reader, s.pair);
                continue;
            }
            Progress progress;
            progress.start = s.start;
            progress.linkFree = true;
            const auto size = static_cast<size_t>(s.size);
            if (s.bytes[0] != size || s.bytes[1] != size) {
                progress.finding = Finding::kUnsettled;
            } else if (std::memcmp(reader.whole[0].get() + at * room,
                                   reader.whole[1].get() + at * room, size) != 0) {
                progress.finding = Finding::kDifferent;
            } else {
                progress.finding = Finding::kEqual;
                progress.chunksEqual = 1;
            }
            Publish(s.pair, progress);
        }
    }
}

void PairsInFlight::ReadPair(Reader& reader, size_t pair) {
    const Pair& names = SlotOf(pair).names;
    Progress progress;
    // Taken before the files are opened: any change to them after this can be told.
    progress.start = platform::FileClockNow();
    // Whether the first chunk comes from a disk, which tells the comparison that asking for the
    // coming files ahead pays: it takes longer than memory would, and (for a larger pair, where
    // asking costs little against the reading) the thread waited for the system meanwhile, so
    // that a busy machine that only holds the thread up does not count.
    const auto began = std::chrono::steady_clock::now();
    const bool askWaits = names.size > kWholeFile;
    const int64_t waits = askWaits ? platform::ThreadWaits() : 0;
    SideReader& side1 = *reader.side[0];
    SideReader& side2 = *reader.side[1];
    char* buffer1 = reader.buffer[0].get();
    char* buffer2 = reader.buffer[1].get();
    const int64_t size = names.size;
    Finding finding = Finding::kUnsettled;
    // A file of no size may be one of the kernel's, whose end only its reads tell; and whatever
    // fails is the comparison's to report, in its words.
    progress.finding = finding;
    // Opened without following links where they are none: a change to such a file leaves its
    // note in the directories followed.
    auto open = [&progress](SideReader& side, const std::string& name) {
        int error = side.Open(name, false);
        if (error == ELOOP) {
            progress.linkFree = false;
            error = side.Open(name, true);
        }
        return error;
    };
    progress.linkFree = true;
    if (size <= 0 || open(side1, names.name1) != 0) {
        Publish(pair, progress);
        return;
    }
    if (open(side2, names.name2) != 0) {
        side1.Close();
        Publish(pair, progress);
        return;
    }
    progress.finding = Finding::kReading;
    int64_t position = 0;
    for (;;) {
        if (stop_.load(std::memory_order_relaxed)) break;
        const int64_t left = size - position;
        const bool last = left <= static_cast<int64_t>(kCompareChunkSize);
        const auto expected = static_cast<size_t>(last ? left : kCompareChunkSize);
        // The last chunk is asked for with a byte more, as a whole file is.
        const size_t asked = expected < kCompareChunkSize ? expected + 1 : expected;
        size_t n1 = 0;
        size_t n2 = 0;
        if (side1.Read(buffer1, asked, n1) != 0 || side2.Read(buffer2, asked, n2) != 0) break;
        if (position == 0) {
            progress.waited = ColdReadSignal::Slow(std::chrono::steady_clock::now() - began,
                                                   static_cast<int64_t>(expected)) &&
                              (!askWaits || platform::ThreadWaits() != waits);
        }
        if (n1 != expected || n2 != expected) break;
        if (std::memcmp(buffer1, buffer2, expected) != 0) {
            finding = Finding::kDifferent;
            break;
        }
        position += static_cast<int64_t>(expected);
        if (last) {
            if (asked == expected) {
                // A whole chunk to the end: nothing may follow.
                if (side1.Read(buffer1, 1, n1) != 0 || side2.Read(buffer2, 1, n2) != 0) break;
                if (n1 != 0 || n2 != 0) break;
            }
            finding = Finding::kEqual;
            ++progress.chunksEqual;
            break;
        }
        ++progress.chunksEqual;
        Publish(pair, progress);
    }
    side1.Close();
    side2.Close();
    progress.finding = finding;
    Publish(pair, progress);
}

}  // namespace dolvanik
