// The digests of a comparison with a tree on another machine, asked ahead of it: every ask has
// gone out before its pair is waited for, the asks go out many at a time, and no more is asked
// ahead than the limits allow.
#include "engine/digests_in_flight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace dolvanik {
namespace {

// A tree that holds its asks back until SendAsked, as a far end's does, and answers a digest
// made of the name.
class HeldAsks final : public TreeSource {
  public:
    bool IsLocal() const override { return false; }
    std::unique_ptr<TreeWalk> Walk(const WalkRules&, std::string&) override { return nullptr; }
    int Stat(const std::string&, platform::DirEntryInfo&) override { return ENOENT; }

    uint32_t AskDigest(const std::string& name, int64_t) override {
        const uint32_t ticket = static_cast<uint32_t>(names.size()) + 1;
        names.push_back(name);
        ++held;
        return ticket;
    }
    void SendAsked() override {
        if (held > 0) batches.push_back(held);
        sent += held;
        held = 0;
    }
    int WaitDigest(uint32_t ticket, TreeDigest& answer, const TreePoll&) override {
        // An ask still held would never be answered: the far end has not seen it.
        if (ticket > sent) return ECANCELED;
        answer.bytes = static_cast<int64_t>(names[ticket - 1].size());
        answer.digest = platform::DigestOf(names[ticket - 1]);
        ++waited;
        return 0;
    }
    int64_t DigestProgress(uint32_t) const override { return 0; }
    void Cancel() override { ++cancels; }

    std::vector<std::string> names;  // asked, in order
    size_t held = 0;
    size_t sent = 0;
    size_t waited = 0;
    std::vector<size_t> batches;  // the asks of each SendAsked that sent any
    int cancels = 0;
};

struct InFlightCase {
    const char* label;
    size_t pairs;
    int64_t size;
};

void PrintTo(const InFlightCase& c, std::ostream* out) {
    *out << c.label;
}

class DigestsInFlightTest : public testing::TestWithParam<InFlightCase> {};

TEST_P(DigestsInFlightTest, EveryAskIsSentBeforeItsWaitAndWithinTheLimits) {
    const InFlightCase& c = GetParam();
    HeldAsks trees[2];
    auto pairAt = [&](size_t pair, std::string& name1, std::string& name2, int64_t& size) {
        name1 = "a/" + std::to_string(pair);
        name2 = "b/" + std::to_string(pair);
        size = c.size;
    };
    {
        DigestsInFlight digests(trees[0], trees[1], c.pairs, pairAt);
        for (size_t pair = 0; pair < c.pairs; ++pair) {
            TreeDigest first;
            TreeDigest second;
            int lost = 0;
            ASSERT_EQ(digests.Wait(pair, first, second, {}, {}, lost), 0) << "pair " << pair;
            // The answers are the pair's own, in the order of the pairs.
            EXPECT_EQ(first.digest, platform::DigestOf("a/" + std::to_string(pair)));
            EXPECT_EQ(second.digest, platform::DigestOf("b/" + std::to_string(pair)));
            for (const HeldAsks& tree : trees) {
                const size_t ahead = tree.names.size() - (pair + 1);
                EXPECT_LE(ahead, DigestsInFlight::kPairsAhead);
                // Beyond the next pair only while the bytes asked ahead are below the limit.
                if (ahead > 1) {
                    EXPECT_LE(static_cast<int64_t>(ahead) * c.size, DigestsInFlight::kBytesAhead);
                }
            }
        }
    }
    for (const HeldAsks& tree : trees) {
        EXPECT_EQ(tree.names.size(), c.pairs);
        EXPECT_EQ(tree.sent, c.pairs);
        EXPECT_EQ(tree.waited, c.pairs);
        EXPECT_EQ(tree.cancels, 0);  // nothing was left in flight
        if (c.size == 1) {
            // Small pairs: the asks go out many at once, not one after the other.
            EXPECT_LE(tree.batches.size(), c.pairs / DigestsInFlight::kAskBatch + 2);
        }
    }
}

const InFlightCase kInFlightCases[] = {
    {"ManySmallPairs", 5000, 1},
    {"PairsOfAMegabyte", 1000, 1 << 20},
    {"PairsLargerThanTheBytesAhead", 5, int64_t{300} << 20},
    {"OnePair", 1, 10},
};
INSTANTIATE_TEST_SUITE_P(Limits, DigestsInFlightTest, testing::ValuesIn(kInFlightCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DigestsInFlight, PairsLeftInFlightAreCancelled) {
    HeldAsks trees[2];
    auto pairAt = [](size_t pair, std::string& name1, std::string& name2, int64_t& size) {
        name1 = name2 = std::to_string(pair);
        size = 1;
    };
    {
        DigestsInFlight digests(trees[0], trees[1], 100, pairAt);
        TreeDigest first;
        TreeDigest second;
        int lost = 0;
        ASSERT_EQ(digests.Wait(0, first, second, {}, {}, lost), 0);
    }
    for (const HeldAsks& tree : trees) EXPECT_EQ(tree.cancels, 1);
}

}  // namespace
}  // namespace dolvanik
