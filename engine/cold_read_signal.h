// Tells from the last pairs of the content comparison whether their files come from a disk
// rather than from memory: then asking for the coming pairs ahead pays (a disk answers many
// requests at once), while for cached files it would only cost system calls.
#pragma once

#include <bit>
#include <chrono>
#include <cstdint>

namespace dolvanik {

class ColdReadSignal {
  public:
    // Whether one pair of `size` bytes a file that took `elapsed` took longer than memory
    // would have: 2 ms, plus a millisecond per megabyte.
    static bool Slow(std::chrono::steady_clock::duration elapsed, int64_t size) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
        return micros > 2000 + size / 1000;
    }
    // Takes whether one pair was slow; true once 3 of the last 16 pairs were.
    bool Add(bool slow) {
        history_ = static_cast<uint16_t>((history_ << 1) | (slow ? 1 : 0));
        return std::popcount(history_) >= 3;
    }

  private:
    uint16_t history_ = 0;  // one bit a pair, the latest lowest: set when it was slow
};

}  // namespace dolvanik
