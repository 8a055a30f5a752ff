// Tells from the time the content comparison takes per pair whether its files come from the
// disk rather than from memory: then asking for the coming pairs ahead pays (a disk answers many
// requests at once), while for cached files it would only cost system calls.
#pragma once

#include <bit>
#include <chrono>
#include <cstdint>

namespace dolvanik {

class ColdReadSignal {
  public:
    // Takes the time one pair of `size` bytes a file took; true once 3 of the last 16 pairs
    // took longer than memory would have: 2 ms, plus a millisecond per megabyte.
    bool Add(std::chrono::steady_clock::duration elapsed, int64_t size) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
        const bool slow = micros > 2000 + size / 1000;
        history_ = static_cast<uint16_t>((history_ << 1) | (slow ? 1 : 0));
        return std::popcount(history_) >= 3;
    }

  private:
    uint16_t history_ = 0;  // one bit a pair, the latest lowest: set when it was slow
};

}  // namespace dolvanik
