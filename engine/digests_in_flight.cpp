/*
 * Keeps a sliding window of digest requests open on two tree sources. The constructor asks for the
 * first pairs. Each Wait drops the pairs before the one wanted, tops up the window, then blocks on
 * each side's answer for that pair in turn. `asked_` holds tickets and sizes from `first_` on, and
 * `bytesAhead_` sums those sizes. `waited_` marks how far answers were taken, so the destructor
 * cancels only when asks remain beyond it. Pairs must be waited for in rising order; a pair behind
 * `first_` gets ECANCELED.
 */
#include "engine/digests_in_flight.h"

#include <algorithm>
#include <cerrno>

namespace dolvanik {

DigestsInFlight::DigestsInFlight(TreeSource& tree1, TreeSource& tree2, size_t pairs, PairAt pairAt)
    : trees_{&tree1, &tree2}, pairs_(pairs), pairAt_(std::move(pairAt)) {
    AskAhead(0);
}

DigestsInFlight::~DigestsInFlight() {
    // Only asks past the last waited pair are still open; cancelling when none are would stop
    // nothing.
    if (first_ + asked_.size() > waited_) {
        for (TreeSource* tree : trees_) tree->Cancel();
    }
}

void DigestsInFlight::AskAhead(size_t pair) {
    // Asked in batches: once the room ahead is worth a batch, it is filled, and the asks go out
    // together.
    const size_t next = first_ + asked_.size();
    // Returns when the pair after `pair` is already asked and the room left is under one batch or
    // the bytes are within an eighth of the limit. For pair 100 and next 590, 590+64=654 exceeds
    // 612, so nothing is asked; at next 540 the window is filled to 612.
    if (next > pair + 1 &&
        (next + kAskBatch > pair + kPairsAhead || bytesAhead_ > kBytesAhead - kBytesAhead / 8)) {
        return;
    }
    size_t count = 0;
    // Up to `pair + 1` is always asked, whatever the bytes, so the wait after this one never
    // stalls on the byte limit.
    while (first_ + asked_.size() < pairs_ && first_ + asked_.size() < pair + kPairsAhead &&
           (first_ + asked_.size() <= pair + 1 || bytesAhead_ < kBytesAhead)) {
        ++count;
        Asked asked;
        pairAt_(first_ + asked_.size(), name1_, name2_, asked.size);
        asked.ticket[0] = trees_[0]->AskDigest(name1_, asked.size);
        asked.ticket[1] = trees_[1]->AskDigest(name2_, asked.size);
        bytesAhead_ += asked.size;
        asked_.push_back(asked);
        // A tree that cannot be reached is told by the wait for this pair.
        if (asked.ticket[0] == 0 || asked.ticket[1] == 0) break;
    }
    if (count > 0) {
        for (TreeSource* tree : trees_) tree->SendAsked();
    }
}

int DigestsInFlight::Wait(size_t pair, TreeDigest& first, TreeDigest& second,
                          const std::function<void(int64_t hashed)>& hashed, const TreePoll& poll,
                          int& lostSide) {
    lostSide = 0;
    // The pairs before are settled: their room goes to those ahead.
    while (!asked_.empty() && first_ < pair) {
        bytesAhead_ -= asked_.front().size;
        asked_.pop_front();
        ++first_;
    }
    AskAhead(pair);
    if (asked_.empty() || first_ != pair) return ECANCELED;  // asked out of order
    waited_ = pair + 1;
    const Asked asked = asked_.front();
    int64_t done[2] = {0, 0};
    TreeDigest* answers[2] = {&first, &second};
    for (int side = 0; side < 2; ++side) {
        // A zero ticket means the ask failed, so the side is reported lost before any waiting.
        if (asked.ticket[side] == 0) {
            lostSide = side + 1;
            return kTreeUnreachable;
        }
    }
    for (int side = 0; side < 2; ++side) {
        const int other = 1 - side;
        const int code = trees_[side]->WaitDigest(asked.ticket[side], *answers[side], [&] {
            done[side] = trees_[side]->DigestProgress(asked.ticket[side]);
            // Side 1 is not yet being waited on while side 0 is, so side 0's callback also reads
            // side 1's progress.
            if (done[other] < asked.size && side == 0) {
                done[other] = trees_[other]->DigestProgress(asked.ticket[other]);
            }
            if (hashed) hashed(std::min(done[0], done[1]));
            return poll && poll();
        });
        if (code == kTreeUnreachable) {
            lostSide = side + 1;
            return code;
        }
        if (code != 0) return code;
        // Counts side 0 as fully hashed while side 1 is waited on, so the reported minimum follows
        // side 1.
        done[side] = asked.size;
    }
    return 0;
}

}  // namespace dolvanik
