#include "engine/compare_request.h"

namespace dolvanik {

CompareEntry* CompareResult::FindEntry(const std::string& name) const {
    CompareEntry* spelledSo = nullptr;
    CompareEntry* sameLetters = nullptr;
    int count = 0;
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
    return count == 1 ? sameLetters : nullptr;
}

}  // namespace dolvanik
