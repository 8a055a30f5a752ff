#include "engine/pairs_in_flight.h"

#include <cstring>
#include <system_error>

#include "engine/content_compare.h"

namespace dolvanik {

PairsInFlight::PairsInFlight(size_t pairs, PairAt pairAt, MakeReader makeReader, size_t threads)
    : pairs_(pairs), pairAt_(std::move(pairAt)), slots_(kPairsAhead) {
    readers_.resize(threads);
    for (Reader& reader : readers_) {
        for (int side = 0; side < 2; ++side) {
            reader.side[side] = makeReader(side + 1);
            reader.buffer[side].reset(new char[kCompareChunkSize]);
        }
    }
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

PairsInFlight::Progress PairsInFlight::Wait(size_t pair, int64_t chunksSeen) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pair > reached_) {
        reached_ = pair;
        if (threadsWaiting_ > 0) workCv_.notify_all();
    }
    const Slot& slot = slots_[pair % kPairsAhead];
    for (;;) {
        if (slot.pair == pair &&
            (slot.progress.finding != Finding::kReading || slot.progress.chunksEqual > chunksSeen))
            return slot.progress;
        waitedFor_ = pair;
        pairCv_.wait(lock);
        waitedFor_ = static_cast<size_t>(-1);
    }
}

void PairsInFlight::Publish(size_t pair, Finding finding, int64_t chunksEqual,
                            platform::FileClock start, std::chrono::steady_clock::duration took) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[pair % kPairsAhead];
    slot.progress.finding = finding;
    slot.progress.chunksEqual = chunksEqual;
    slot.progress.start = start;
    slot.progress.took = took;
    if (waitedFor_ == pair) pairCv_.notify_one();
}

void PairsInFlight::Work(Reader& reader) {
    Pair names;
    for (;;) {
        size_t pair = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Never more than kPairsAhead pairs beyond the one the comparison is at: their slots
            // are still to be taken.
            while (!stop_ && next_ < pairs_ && next_ >= reached_ + kPairsAhead) {
                ++threadsWaiting_;
                workCv_.wait(lock);
                --threadsWaiting_;
            }
            if (stop_ || next_ >= pairs_) return;
            pair = next_++;
            Slot& slot = slots_[pair % kPairsAhead];
            slot.pair = pair;
            slot.progress = Progress{};
        }
        try {
            pairAt_(pair, names);
            ReadPair(reader, pair, names);
        } catch (...) {
            // No memory for the names: the comparison reads the pair itself.
            reader.side[0]->Close();
            reader.side[1]->Close();
            Publish(pair, Finding::kUnsettled, 0, {});
        }
    }
}

void PairsInFlight::ReadPair(Reader& reader, size_t pair, const Pair& names) {
    // Taken before the files are opened: any change to them after this shows in their status.
    const platform::FileClock start = platform::FileClockNow();
    const auto began = std::chrono::steady_clock::now();
    SideReader& side1 = *reader.side[0];
    SideReader& side2 = *reader.side[1];
    char* buffer1 = reader.buffer[0].get();
    char* buffer2 = reader.buffer[1].get();
    const int64_t size = names.size;
    // A file of no size may be one of the kernel's, whose end only its reads tell; and whatever
    // fails is the comparison's to report, in its words.
    if (size <= 0 || side1.Open(names.name1) != 0) {
        Publish(pair, Finding::kUnsettled, 0, start);
        return;
    }
    if (side2.Open(names.name2) != 0) {
        side1.Close();
        Publish(pair, Finding::kUnsettled, 0, start);
        return;
    }
    Finding finding = Finding::kUnsettled;
    int64_t chunks = 0;
    int64_t position = 0;
    for (;;) {
        if (stop_.load(std::memory_order_relaxed)) break;
        const int64_t left = size - position;
        const bool last = left <= static_cast<int64_t>(kCompareChunkSize);
        const auto expected = static_cast<size_t>(last ? left : kCompareChunkSize);
        // The last chunk is asked for with a byte more: a file that reads short of it ends
        // where the scan saw it end, without a read that only finds the end.
        const size_t asked = expected < kCompareChunkSize ? expected + 1 : expected;
        size_t n1 = 0;
        size_t n2 = 0;
        if (side1.Read(buffer1, asked, n1) != 0 || side2.Read(buffer2, asked, n2) != 0) break;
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
            ++chunks;
            break;
        }
        ++chunks;
        Publish(pair, Finding::kReading, chunks, start);
    }
    side1.Close();
    side2.Close();
    Publish(pair, finding, chunks, start, std::chrono::steady_clock::now() - began);
}

}  // namespace dolvanik
