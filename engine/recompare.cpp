#include "engine/recompare.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <unordered_set>

#include "engine/compare_document.h"
#include "engine/digests_in_flight.h"
#include "platform/dir_search.h"
#include "platform/path.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik {
namespace {

// One side of a record as it is now.
struct Side {
    bool present = false;
    int64_t size = 0;
    int64_t time = 0;
    int error = 0;  // the system refused the look-up: neither there nor known to be gone
};

Side LookUp(TreeSource& tree, const std::string& name, const AppSettings& settings) {
    Side side;
    platform::DirEntryInfo info;
    const int code = tree.Stat(name, info);
    if (code == ENOENT || code == ENOTDIR) return side;  // gone (a dangling link too)
    if (code != 0) {
        side.error = code;
        return side;
    }
    // A directory of that name is no file of the comparison, and the scan would not take a
    // file that the attribute switches leave out.
    if ((info.attributes & platform::kAttrDirectory) != 0 ||
        !FileIsTaken(info.attributes, settings)) {
        return side;
    }
    side.present = true;
    side.size = info.size;
    side.time = info.lastWriteTime;
    return side;
}

struct Found {
    CompareEntry* record;
    std::string path1;
    std::string nameInDir2;
    Side side1;
    Side side2;
};

}  // namespace

RecompareOutcome CompareDocument::Recompare(CompareResult& result,
                                            const std::vector<CompareEntry*>& records,
                                            const AppSettings& settings,
                                            const Dir2Spelling& dir2Spelling,
                                            const TreeOpener& openTree) {
    RecompareOutcome outcome;
    cancelRequested = 0;
    runSettings = settings;
    const std::string dir1 = platform::WithTrailingSeparator(result.runDir1);
    const std::string dir2 = platform::WithTrailingSeparator(result.runDir2);
    // The trees as the run reached them, for as long as this takes.
    std::unique_ptr<TreeSource> trees[2];
    for (int side = 0; side < 2; ++side) {
        const std::string& dir = side == 0 ? dir1 : dir2;
        std::string error;
        trees[side] = openTree ? openTree(
                                     dir, [this] { return PollCancel(); }, error)
                               : MakeLocalTree(dir);
        if (!trees[side]) {
            if (!PollCancel()) sink_->Failure(error, true);
            outcome.cancelled = true;
            return outcome;
        }
    }
    const bool local = trees[0]->IsLocal() && trees[1]->IsLocal();
    NoteRecords(*trees[0], *trees[1]);
    const platform::DigestKind digestKind =
        local ? platform::DigestKind::kSha256 : ChooseDigestKind(*trees[0], *trees[1]);

    // Both sides of every record are looked up first, as a run reads both trees before it
    // compares: the content phase then knows the bytes it has to read.
    std::vector<Found> found;
    found.reserve(records.size());
    for (CompareEntry* record : records) {
        if (PollCancel()) break;
        Found f{record, dir1 + std::string(record->name), {}, {}, {}};
        f.nameInDir2 = (record->state & kInDir2) != 0 || !dir2Spelling
                           ? std::string(record->NameInDir2())
                           : dir2Spelling(*record);
        f.side1 = LookUp(*trees[0], std::string(record->name), settings);
        f.side2 = LookUp(*trees[1], f.nameInDir2, settings);
        found.push_back(std::move(f));
    }

    contents_.Start(dir1, dir2);
    for (const Found& f : found) {
        if (f.side1.present && f.side2.present && f.side1.size == f.side2.size)
            contents_.totalBytes += f.side1.size;
    }
    sink_->PhaseStarted(RunPhase::kContents);
    std::unordered_set<const CompareEntry*> gone;
    bool indexChanged = false;
    std::string failure;
    for (Found& f : found) {
        if (cancelRequested != 0 || PollCancel()) break;
        CompareEntry& r = *f.record;
        if (f.side1.error != 0 || f.side2.error != 0) {
            // The first such file is told at the end with the count of the others: a directory
            // that may not be searched would otherwise bring a message for each of its files.
            if (outcome.failed++ == 0) {
                const bool first = f.side1.error != 0;
                const std::string path = first ? f.path1 : dir2 + f.nameInDir2;
                const std::string detail = FormatSystemError(first ? f.side1.error : f.side2.error);
                failure =
                    res::Format<res::IDS_RECOMPARE_FAILED>(sink_->PathInMessage(path), detail);
            }
            continue;
        }
        if (!f.side1.present && !f.side2.present) {
            gone.insert(&r);
            outcome.removed.push_back(&r);
            ++outcome.compared;
            continue;
        }
        // The record as it is now, read before the record itself changes: a cancel inside the
        // content comparison leaves the record as it was.
        CompareEntry now = r;
        now.state = (f.side1.present ? kInDir1 : 0) | (f.side2.present ? kInDir2 : 0);
        now.size1 = f.side1.present ? f.side1.size : 0;
        now.time1 = f.side1.present ? f.side1.time : 0;
        now.size2 = f.side2.present ? f.side2.size : 0;
        now.time2 = f.side2.present ? f.side2.time : 0;
        if (!f.side2.present || f.nameInDir2 == r.name) {
            // no second spelling: its bit went with the old state
        } else if ((r.state & kSecondSpelling) != 0 && f.nameInDir2 == r.name2()) {
            now.state |= kSecondSpelling;
        } else {
            try {
                result.storage.SetName2(now, f.nameInDir2);
            } catch (const std::bad_alloc&) {
                sink_->Failure(res::LoadString(res::IDS_OUT_OF_MEMORY), false);
                break;
            }
        }
        const uint32_t bySize = FlagBySize(now.state, now.size1, now.size2);
        PairContent content = PairContent::kDifferent;
        if (bySize == 0 && local) {
            content = ComparePair(now);
        } else if (bySize == 0 && digestKind == platform::DigestKind::kNone) {
            content = PairContent::kUnchecked;
        } else if (bySize == 0) {
            DigestsInFlight digests(
                *trees[0], *trees[1], 1,
                [&now](size_t, std::string& name1, std::string& name2, int64_t& size) {
                    name1.assign(now.name);
                    name2.assign(now.NameInDir2());
                    size = std::max(now.size1, now.size2);
                });
            content = contents_.ComparePairByDigests(
                runSettings.Vergleichsalgorithmus == 1, digests, 0, now.name,
                std::max(now.size1, now.size2), now.NameInDir2());
            if (contents_.treeLost != 0 && !PollCancel()) {
                sink_->Failure(trees[contents_.treeLost - 1]->Failure(), true);
            }
        }
        if (contents_.cancelled) cancelRequested = 1;
        if (cancelRequested != 0) break;
        if (((r.state ^ now.state) & kInDir1) != 0) indexChanged = true;
        result.ClearFlag(r);
        r.state = now.state;
        r.size1 = now.size1;
        r.time1 = now.time1;
        r.size2 = now.size2;
        r.time2 = now.time2;
        r.name = now.name;  // the same bytes, kept anew with a new second spelling
        if (bySize != 0) {
            r.state |= bySize;
        } else {
            SettlePair(result, r, content);
        }
        ++outcome.compared;
        if (bySize == 0) sink_->BytesDone(contents_.doneBytes, contents_.totalBytes, true);
    }
    contents_.Finish();
    sink_->ContentsDone(contents_.doneBytes, contents_.totalBytes);
    if (outcome.failed > 1)
        failure.append("\n").append(
            res::Format<res::IDS_RECOMPARE_FAILED_MORE>(outcome.failed - 1));
    if (!failure.empty()) sink_->Failure(failure, true);

    if (!gone.empty()) {
        std::erase_if(result.entries,
                      [&gone](const CompareEntry* e) { return gone.count(e) != 0; });
    }
    if (!gone.empty() || indexChanged) result.IndexEntries();
    outcome.cancelled = cancelRequested != 0;
    return outcome;
}

}  // namespace dolvanik
