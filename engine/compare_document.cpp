#include "engine/compare_document.h"

#include "engine/flag_table.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik {

// The store is sized for large trees: few reallocations of the record array and short hash
// chains while tens of thousands of names are read.
CompareDocument::CompareDocument(CompareHost* host) : host_(host) {
    entries.reserve(10000);
    nameIndex.reserve(7919);
}

CompareDocument::~CompareDocument() {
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
    if (host_ == nullptr || !host_->PollEscape()) return false;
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

    host_->SetPaneText(kPaneMessage, res::LoadString(res::IDS_READING_DIR1), true);
    scanCount = 0;
    if (withSubdirectories) subdirSet = std::make_unique<Dir1Subdirectories>();

    bool ok = ScanDirectory(1, runDir1, nullptr, withSubdirectories, onlyDir1Subdirectories);
    ShowFileCount(false);
    if (ok) {
        host_->SetPaneText(kPaneMessage, res::LoadString(res::IDS_READING_DIR2), true);
        scanCount = 0;
        ok = ScanDirectory(2, runDir2, nullptr, withSubdirectories, onlyDir1Subdirectories);
        ShowFileCount(false);
    }
    subdirSet.reset();

    if (ok) ClassifyEntries();

    if (cancelRequested) {
        DeleteEntries();
        nameIndex.clear();
        host_->SetPaneText(kPaneFiles,
                           res::FormatText("Dateien: %d", static_cast<int>(entries.size())), true);
        host_->SetGaugePercent(0);
        host_->SetGaugePercent(-1);
    }
    return CompareResult{cancelRequested != 0};
}

}  // namespace dolvanik
