#include <algorithm>
#include <vector>

#include "engine/cold_read_signal.h"
#include "engine/compare_document.h"
#include "engine/digests_in_flight.h"
#include "engine/pairs_in_flight.h"
#include "platform/page_cache_warmer.h"

namespace dolvanik {

bool TimesCountEqual(int64_t time1, int64_t time2, int32_t toleranceSeconds, bool daylightSaving) {
    if (time1 == time2) return true;
    const int64_t tolerance = std::clamp<int64_t>(toleranceSeconds, 0, kMaxTimeTolerance);
    // The distance, taken without overflow even for the extreme values of a 64-bit time.
    const uint64_t distance = time1 > time2
                                  ? static_cast<uint64_t>(time1) - static_cast<uint64_t>(time2)
                                  : static_cast<uint64_t>(time2) - static_cast<uint64_t>(time1);
    const uint64_t allowed = static_cast<uint64_t>(tolerance);
    if (distance <= allowed) return true;
    constexpr uint64_t kHour = 3600;
    const uint64_t nearest = allowed >= kHour ? 0 : kHour - allowed;
    return daylightSaving && distance >= nearest && distance <= kHour + allowed;
}

uint32_t FlagBySize(uint32_t state, int64_t size1, int64_t size2) {
    if ((state & 0x3) != 0x3) return (state & kInDir1) != 0 ? kFlagOnlyDir1 : kFlagOnlyDir2;
    // A manifest without sizes (kSizeUnknown) leaves it to the content.
    if (size1 < 0 || size2 < 0) return 0;
    return size1 != size2 ? static_cast<uint32_t>(kFlagUnequal) : 0;
}

void CompareDocument::NoteRecords(const TreeSource& tree1, const TreeSource& tree2) {
    record_[0] = tree1.IsRecord();
    record_[1] = tree2.IsRecord();
}

PairContent CompareDocument::ComparePair(const CompareEntry& r, PairsInFlight* ahead, size_t pair) {
    return contents_.ComparePair(runSettings.Vergleichsalgorithmus == 1, ahead, pair, r.name,
                                 r.size1, r.NameInDir2());
}

void CompareDocument::SettlePair(CompareResult& result, CompareEntry& r, PairContent content) {
    if (content == PairContent::kEqual || content == PairContent::kUnchecked) {
        // A manifest that holds no time for its file: the times cannot tell which is older.
        const bool timeUnknown = (record_[0] && r.time1 == platform::kNoTime) ||
                                 (record_[1] && r.time2 == platform::kNoTime);
        const bool sameTime =
            timeUnknown || TimesCountEqual(r.time1, r.time2, runSettings.Zeittoleranz,
                                           runSettings.Sommerzeit != 0);
        r.state |= sameTime ? kFlagEqual : r.time1 < r.time2 ? kFlagOlder : kFlagNewer;
        if (timeUnknown) r.state |= kTimeUnchecked;
        if (content == PairContent::kUnchecked) {
            r.state |= kContentUnchecked;
        } else if (r.size1 < 0 || r.size2 < 0) {
            // Equal content has equal size: what the manifest did not say is known now.
            r.size1 = r.size2 = std::max(r.size1, r.size2);
        }
    } else if (content == PairContent::kDifferent) {
        r.state |= kFlagUnequal;
    } else {
        result.SetUnreadable(r, contents_.PairFailure());
    }
}

void CompareDocument::CompareByDigests(const std::vector<uint32_t>& contentQueue) {
    if (ChooseDigestKind(*trees_[0], *trees_[1]) == platform::DigestKind::kNone) {
        // A manifest without a digest the other side can give: nothing to read.
        for (uint32_t index : contentQueue) {
            if (PollCancel()) break;
            SettlePair(result_, *result_.entries[index], PairContent::kUnchecked);
        }
        return;
    }
    DigestsInFlight digests(
        *trees_[0], *trees_[1], contentQueue.size(),
        [&](size_t pair, std::string& name1, std::string& name2, int64_t& size) {
            const CompareEntry& r = *result_.entries[contentQueue[pair]];
            name1.assign(r.name);
            name2.assign(r.NameInDir2());
            size = std::max(r.size1, r.size2);  // a manifest may not know it
        });
    const bool readFile = runSettings.Vergleichsalgorithmus == 1;
    for (size_t pair = 0; pair < contentQueue.size(); ++pair) {
        if (PollCancel()) break;
        CompareEntry& r = *result_.entries[contentQueue[pair]];
        const PairContent content = contents_.ComparePairByDigests(
            readFile, digests, pair, r.name, std::max(r.size1, r.size2), r.NameInDir2());
        if (contents_.treeLost != 0) {
            TreeLost(contents_.treeLost, {});
            cancelRequested = 1;
        }
        if (contents_.cancelled) cancelRequested = 1;
        if (cancelRequested) break;  // inside the pair: its result is discarded with the rest
        SettlePair(result_, r, content);
        sink_->BytesDone(contents_.doneBytes, contents_.totalBytes, true);
    }
}

void CompareDocument::ClassifyEntries() {
    // Size phase: presence and size settle every record but the pairs of equal size.
    contents_.Start(result_.runDir1, result_.runDir2);
    std::vector<uint32_t> contentQueue;
    const size_t n = result_.entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (PollCancel()) break;
        CompareEntry& r = *result_.entries[i];
        if (const uint32_t flag = FlagBySize(r.state, r.size1, r.size2)) {
            r.state |= flag;
        } else {
            contentQueue.push_back(static_cast<uint32_t>(i));
            contents_.totalBytes += std::max(r.size1, r.size2);
        }
    }

    // Content phase.
    sink_->PhaseStarted(RunPhase::kContents);
    const bool local = trees_[0] && trees_[1] ? trees_[0]->IsLocal() && trees_[1]->IsLocal() : true;
    if (trees_[0] && trees_[1]) NoteRecords(*trees_[0], *trees_[1]);
    if (!cancelRequested && !local) {
        CompareByDigests(contentQueue);
    } else if (!cancelRequested) {
        // Asked on the warmer's thread: the phase changes no record's names or sizes, only its
        // `state`, so the two threads never touch the same field.
        platform::PageCacheWarmer warmer(
            contentQueue.size(),
            [&](size_t pair, std::string& first, std::string& second, int64_t& size) {
                const CompareEntry& r = *result_.entries[contentQueue[pair]];
                first.assign(contents_.runDir1).append(r.name);
                second.assign(contents_.runDir2).append(r.NameInDir2());
                size = r.size1;
            });
        // The pairs are read ahead on threads of their own, in this loop's order; the loop
        // announces each, and takes what was found (see PairsInFlight).
        const std::unique_ptr<PairsInFlight> ahead = contents_.ReadAhead(
            contentQueue.size(),
            [&](size_t pair, std::string& name1, std::string& name2, int64_t& size) {
                const CompareEntry& r = *result_.entries[contentQueue[pair]];
                name1.assign(r.name);
                name2.assign(r.NameInDir2());
                size = r.size1;
            });
        ColdReadSignal coldReads;
        for (size_t pair = 0; pair < contentQueue.size(); ++pair) {
            if (PollCancel()) break;
            CompareEntry& r = *result_.entries[contentQueue[pair]];
            warmer.Reached(pair);
            const PairContent content = ComparePair(r, ahead.get(), pair);
            if (!warmer.Started() && coldReads.Add(contents_.PairFromDisk())) {
                warmer.Start();
            }
            if (contents_.cancelled) cancelRequested = 1;
            if (cancelRequested) break;  // inside the pair: its result is discarded with the rest
            SettlePair(result_, r, content);
            sink_->BytesDone(contents_.doneBytes, contents_.totalBytes, true);
        }
    }
    contents_.Finish();  // no thread nor open directory of the comparison outlives its run
    sink_->ContentsDone(contents_.doneBytes, contents_.totalBytes);
}

}  // namespace dolvanik
