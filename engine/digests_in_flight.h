// The digests of the pairs of a content comparison with a tree on another machine, asked ahead
// of it: each pair's two files are hashed at the same time where they live, and many pairs are in
// flight, so that the link's latency and the reading of both machines overlap. The comparison
// takes the answers in its own order and alone tells what it finds, as PairsInFlight does for two
// local trees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/tree_source.h"

namespace dolvanik {

class DigestsInFlight {
  public:
    // Pair number `pair` of the comparison: its names in directory 1 and 2 and the size the scan
    // saw on both sides.
    using PairAt =
        std::function<void(size_t pair, std::string& name1, std::string& name2, int64_t& size)>;

    DigestsInFlight(TreeSource& tree1, TreeSource& tree2, size_t pairs, PairAt pairAt);
    // Cancels what is still in flight: the far end stops it.
    ~DigestsInFlight();
    DigestsInFlight(const DigestsInFlight&) = delete;
    DigestsInFlight& operator=(const DigestsInFlight&) = delete;

    // The two answers of pair `pair` (the pairs are asked for in order). `hashed` is told the
    // bytes of the pair hashed on both sides so far while it waits, and `poll` asked. Returns 0,
    // ECANCELED, or kTreeUnreachable with the side that cannot be reached in `lostSide`.
    int Wait(size_t pair, TreeDigest& first, TreeDigest& second,
             const std::function<void(int64_t hashed)>& hashed, const TreePoll& poll,
             int& lostSide);

    // How far ahead the pairs are asked for: at most this many, and beyond the next one only
    // while the bytes asked ahead stay below kBytesAhead (so that a cancel has little to stop).
    static constexpr size_t kPairsAhead = 512;
    static constexpr int64_t kBytesAhead = int64_t{256} << 20;
    // The fewest pairs asked at once while the room ahead is held by the count.
    static constexpr size_t kAskBatch = 64;

  private:
    struct Asked {
        uint32_t ticket[2] = {0, 0};
        int64_t size = 0;
    };
    // Asks for the pairs ahead of `pair`, as far as the limits allow.
    void AskAhead(size_t pair);

    TreeSource* trees_[2];
    const size_t pairs_;
    const PairAt pairAt_;
    std::deque<Asked> asked_;  // pairs from `first_` on
    size_t first_ = 0;         // the pair at the front of `asked_`
    size_t waited_ = 0;        // the pairs below have been waited for
    int64_t bytesAhead_ = 0;
    std::string name1_;
    std::string name2_;
};

}  // namespace dolvanik
