#include "engine/compare_document.h"

#include "engine/flag_table.h"
#include "platform/directory_cache.h"
#include "platform/side_thread.h"

namespace dolvanik {

// The store is sized for large trees: few reallocations of the record array and short hash
// chains while tens of thousands of names are read.
CompareDocument::CompareDocument(ProgressSink* sink) : sink_(sink) {
    entries.reserve(10000);
    nameIndex.reserve(7919);
}

CompareDocument::~CompareDocument() {
    EndContentPhase();
    DeleteEntries();
    nameIndex.clear();
    subdirSet.reset();
}

void CompareDocument::DeleteEntries() {
    entries.clear();
}

CompareEntry* CompareDocument::FindEntry(const std::string& name) {
    auto [it, end] = nameIndex.equal_range(indexKey(name));
    CompareEntry* sameLetters = nullptr;
    int count = 0;
    for (; it != end; ++it) {
        if (it->second >= entries.size()) continue;
        CompareEntry* record = entries[it->second].get();
        if (record->name == name) return record;
        sameLetters = record;
        ++count;
    }
    return count == 1 ? sameLetters : nullptr;
}

bool CompareDocument::PollCancel() {
    if (sink_ == nullptr || !sink_->CancelRequested()) return false;
    cancelRequested = 1;
    return true;
}

CompareResult CompareDocument::Run(const CompareRequest& request) {
    cancelRequested = 0;
    runSettings = request.settings;
    DeleteEntries();
    nameIndex.clear();

    runDir1 = request.dir1;
    runDir2 = request.dir2;
    const bool withSubdirectories = request.withSubdirectories;
    const bool onlyDir1Subdirectories = request.onlyDir1Subdirectories;

    sink_->PhaseStarted(RunPhase::kReadingDir1);
    scanCount = 0;
    if (withSubdirectories) subdirSet = std::make_unique<Dir1Subdirectories>();

    bool ok = ScanDirectory(1, runDir1, nullptr, withSubdirectories, onlyDir1Subdirectories);
    sink_->FilesRead(static_cast<int32_t>(entries.size()), scanCount, true);
    if (ok) {
        sink_->PhaseStarted(RunPhase::kReadingDir2);
        scanCount = 0;
        ok = ScanDirectory(2, runDir2, nullptr, withSubdirectories, onlyDir1Subdirectories);
        sink_->FilesRead(static_cast<int32_t>(entries.size()), scanCount, true);
    }
    subdirSet.reset();

    if (ok) ClassifyEntries();

    if (cancelRequested) {
        DeleteEntries();
        nameIndex.clear();
        sink_->Cancelled(static_cast<int32_t>(entries.size()));
    }
    return CompareResult{cancelRequested != 0};
}

}  // namespace dolvanik
