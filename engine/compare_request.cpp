/*
 * Builds a run's exclusion filter from its request and keeps the result's records, directory 1's
 * name index and the texts of failed content comparisons. The index holds positions in `entries`,
 * so IndexEntries must run again whenever records leave `entries`, as KeepFlaggedEntries does.
 * SetUnreadable and ClearFlag change the kContentUnreadable bit and `failures_` together, and
 * FailureOf reads the map only when the bit is set.
 */
#include "engine/compare_request.h"

#include <algorithm>
#include <utility>

#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik {

std::optional<ExclusionFilter> MakeExclusions(const CompareRequest& request, std::string& error) {
    ExclusionFilter filter;
    // The setting's patterns first: their message says where they come from.
    if (!filter.Add(SplitPatternList(request.settings.Ausschliessen), error)) {
        // Only a setting's pattern gets its message wrapped to name the settings file; a request
        // pattern's message stays as Add gave it.
        error = res::Format<res::IDS_EXCLUDE_SETTING>(request.settingsFile, error);
        return std::nullopt;
    }
    if (!filter.Add(request.exclusions, error)) return std::nullopt;
    for (const std::string& text : request.exclusionLists) {
        if (!filter.AddLines(text, error)) return std::nullopt;
    }
    return filter;
}

CompareEntry* CompareResult::FindEntry(const std::string& name) const {
    CompareEntry* spelledSo = nullptr;
    CompareEntry* sameLetters = nullptr;
    int count = 0;
    // Returning true stops the walk at the exact spelling; every other record under the key is
    // counted.
    nameIndex.ForEach(indexKey(name), entries, [&](CompareEntry* record) {
        if (record->name == name) {
            spelledSo = record;
            return true;
        }
        sameLetters = record;
        ++count;
        return false;
    });
    if (spelledSo != nullptr) return spelledSo;
    // With two records sharing the key and neither spelled so, count is 2 and nothing is returned.
    return count == 1 ? sameLetters : nullptr;
}

CompareEntry* CompareResult::AddEntry(std::string_view name) {
    CompareEntry* record = storage.NewRecord();
    record->name = storage.KeepName(name);
    entries.push_back(record);
    return record;
}

void CompareResult::ClearEntries() {
    entries.clear();
    nameIndex.clear();
    failures_.clear();
    // `entries` and the index are emptied before the storage is replaced, so no pointer into the
    // old storage is left.
    storage = RecordStorage();
}

void CompareResult::KeepFlaggedEntries() {
    std::erase_if(entries, [](const CompareEntry* e) { return (e->state & kFlagMask) == 0; });
    IndexEntries();
}

void CompareResult::IndexEntries() {
    nameIndex.clear();
    // Sized to the count: the table is made once, with no room to spare for growth.
    nameIndex.reserve(static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(),
                      [](const CompareEntry* e) { return (e->state & kInDir1) != 0; })));
    for (size_t i = 0; i < entries.size(); ++i) {
        // The index keeps `i`, the record's position, which erasing records from `entries` shifts.
        if ((entries[i]->state & kInDir1) != 0)
            nameIndex.emplace(indexKey(entries[i]->name), static_cast<uint32_t>(i), entries);
    }
}

void CompareResult::SetUnreadable(CompareEntry& entry, std::string failure) {
    entry.state |= kFlagUnequal | kContentUnreadable;
    failures_[&entry] = std::move(failure);
}

void CompareResult::ClearFlag(CompareEntry& entry) {
    if (IsContentUnreadable(entry.state)) failures_.erase(&entry);
    entry.state &= ~(kFlagMask | kContentUnreadable);
}

std::string_view CompareResult::FailureOf(const CompareEntry& entry) const {
    if (!IsContentUnreadable(entry.state)) return {};
    const auto it = failures_.find(&entry);
    return it == failures_.end() ? std::string_view() : std::string_view(it->second);
}

}  // namespace dolvanik
