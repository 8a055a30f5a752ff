#include "engine/compare_request.h"

namespace dolvanik {

CompareEntry* CompareResult::FindEntry(const std::string& name) const {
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

}  // namespace dolvanik
