#include <vector>

#include "engine/compare_document.h"

namespace dolvanik {

void CompareDocument::ClassifyEntries() {
    // Size phase: presence and size settle every record but the pairs of equal size.
    totalBytes = 0;
    doneBytes = 0;
    std::vector<uint32_t> contentQueue;
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (PollCancel()) break;
        CompareEntry& r = *entries[i];
        if ((r.state & 0x3) != 0x3) {
            r.state |= (r.state & kInDir1) != 0 ? kFlagOnlyDir1 : kFlagOnlyDir2;
        } else if (r.size1 != r.size2) {
            r.state |= kFlagUnequal;
        } else {
            contentQueue.push_back(static_cast<uint32_t>(i));
            totalBytes += r.size1;
        }
    }

    // Content phase.
    const int32_t algorithm = runSettings.Vergleichsalgorithmus;
    sink_->PhaseStarted(RunPhase::kContents);
    if (!cancelRequested) {
        for (uint32_t index : contentQueue) {
            if (PollCancel()) break;
            CompareEntry& r = *entries[index];
            bool equal = algorithm == 1 ? CompareContentsReadFile(r.name, r.size1, r.NameInDir2())
                                        : CompareContentsCFile(r.name, r.size1, r.NameInDir2());
            if (cancelRequested) break;  // inside the pair: its result is discarded with the rest
            if (equal) {
                r.state |= r.time1 == r.time2  ? kFlagEqual
                           : r.time1 < r.time2 ? kFlagOlder
                                               : kFlagNewer;
            } else {
                r.state |= kFlagUnequal;
            }
            sink_->BytesDone(doneBytes, totalBytes, true);
        }
    }
    EndContentPhase();  // no thread nor open directory of the comparison outlives its run
    sink_->ContentsDone(doneBytes, totalBytes);
}

}  // namespace dolvanik
