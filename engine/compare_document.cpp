#include "engine/compare_document.h"

#include <new>
#include <utility>

#include "res/string_table.h"

namespace dolvanik {

CompareDocument::CompareDocument(ProgressSink* sink) : sink_(sink), contents_(sink) {}

CompareDocument::~CompareDocument() = default;

void CompareDocument::SetSink(ProgressSink* sink) {
    sink_ = sink;
    contents_.SetSink(sink);
}

bool CompareDocument::PollCancel() {
    if (sink_ == nullptr || !sink_->CancelRequested()) return false;
    cancelRequested = 1;
    return true;
}

bool CompareDocument::OpenTrees(const CompareRequest& request) {
    walkRules_ = WalkRules();
    walkRules_.settings = request.settings;
    walkRules_.exclusions = exclusions_.get();
    walkRules_.patterns = SplitPatternList(request.settings.Ausschliessen);
    walkRules_.patterns.insert(walkRules_.patterns.end(), request.exclusions.begin(),
                               request.exclusions.end());
    walkRules_.patternLists = request.exclusionLists;
    walkRules_.stop = &readerStop_;
    walkRules_.poll = [this] { return PollCancel(); };
    for (int side = 1; side <= 2; ++side) {
        const std::string& dir = side == 1 ? request.dir1 : request.dir2;
        std::string error;
        trees_[side - 1] =
            request.openTree ? request.openTree(dir, walkRules_.poll, error) : MakeLocalTree(dir);
        if (!trees_[side - 1]) {
            if (!PollCancel()) {
                sink_->Failure(error, true);
                cancelRequested = 1;
            }
            return false;
        }
        result_.runRecord[side - 1] = trees_[side - 1]->IsRecord();
    }
    // A far end lists directory 2 while directory 1 is read, unless that walk needs what
    // directory 1 holds; a local tree is read when its turn comes, not to compete for the disk.
    if (!trees_[1]->IsLocal() && !(request.withSubdirectories && request.onlyDir1Subdirectories)) {
        WalkRules rules = walkRules_;
        rules.withSubdirectories = request.withSubdirectories;
        std::string error;
        walkAhead_ = trees_[1]->Walk(rules, error);
        if (!walkAhead_) {
            TreeLost(2, error);
            return false;
        }
    }
    return true;
}

CompareResult CompareDocument::Run(const CompareRequest& request) {
    cancelRequested = 0;
    runSettings = request.settings;
    // The result is sized for large trees: few reallocations of the record array while tens of
    // thousands of names are read.
    result_ = CompareResult{};
    result_.entries.reserve(10000);

    result_.runDir1 = request.dir1;
    result_.runDir2 = request.dir2;

    // A pattern that is not valid stops the run before anything is read: a comparison with a
    // filter other than the one asked for would look right and be wrong.
    exclusions_ = request.exclusionFilter;
    if (!exclusions_) {
        std::string patternError;
        std::optional<ExclusionFilter> exclusions = MakeExclusions(request, patternError);
        if (!exclusions) {
            sink_->Failure(patternError, true);
            CompareResult refused = std::exchange(result_, CompareResult{});
            refused.exclusionError = std::move(patternError);
            return refused;
        }
        exclusions_ = std::make_shared<const ExclusionFilter>(std::move(*exclusions));
    }
    const bool withSubdirectories = request.withSubdirectories;
    const bool onlyDir1Subdirectories = request.onlyDir1Subdirectories;

    sink_->PhaseStarted(RunPhase::kReadingDir1);
    scanCount = 0;
    if (withSubdirectories) subdirSet = std::make_unique<Dir1Subdirectories>();

    bool ok = OpenTrees(request) &&
              ScanDirectory(1, result_.runDir1, withSubdirectories, onlyDir1Subdirectories);
    sink_->FilesRead(static_cast<int32_t>(result_.entries.size()), scanCount, true);
    // Directory 1's records are indexed once they are all read: the table is made once, sized
    // to their count, rather than grown (and left half empty) while they are read. Also after a
    // failed pass, so that FindEntry finds what it read.
    if (!cancelRequested) {
        try {
            result_.IndexEntries();
        } catch (const std::bad_alloc&) {
            if (ok) sink_->Failure(res::LoadString(res::IDS_OUT_OF_MEMORY), false);
            ok = false;
        }
    }
    if (ok) {
        sink_->PhaseStarted(RunPhase::kReadingDir2);
        scanCount = 0;
        ok = ScanDirectory(2, result_.runDir2, withSubdirectories, onlyDir1Subdirectories);
        sink_->FilesRead(static_cast<int32_t>(result_.entries.size()), scanCount, true);
    }
    subdirSet.reset();
    walkAhead_.reset();

    if (ok) ClassifyEntries();
    // A far end's connection ends with its run.
    for (auto& tree : trees_) tree.reset();

    if (cancelRequested) {
        if (request.keepFinishedOnCancel)
            result_.KeepFlaggedEntries();
        else
            result_.ClearEntries();
        sink_->Cancelled(static_cast<int32_t>(result_.entries.size()),
                         request.keepFinishedOnCancel);
    }
    result_.cancelled = cancelRequested != 0;
    exclusions_.reset();
    return std::exchange(result_, CompareResult{});
}

}  // namespace dolvanik
