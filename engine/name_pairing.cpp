/*
 * Pairs names in two passes: exact spellings through a hash map, then a pairing by indexKey only
 * where that key names exactly one entry on each side. The result is indexed by `second` and holds
 * indexes into `first`.
 */
#include "engine/name_pairing.h"

#include <string>
#include <unordered_map>

#include "engine/name_index.h"

namespace dolvanik {

std::vector<size_t> PairNames(const std::vector<std::string_view>& first,
                              const std::vector<std::string_view>& second) {
    std::vector<size_t> partner(second.size(), kNoPartner);
    // With either side empty no pair can form, so every entry stays kNoPartner.
    if (first.empty() || second.empty()) return partner;

    std::unordered_map<std::string_view, size_t> spelled;
    spelled.reserve(first.size());
    // emplace keeps the first index when `first` repeats a spelling.
    for (size_t i = 0; i < first.size(); ++i) spelled.emplace(first[i], i);
    for (size_t j = 0; j < second.size(); ++j) {
        auto it = spelled.find(second[j]);
        if (it != spelled.end()) partner[j] = it->second;
    }

    struct SameLetters {
        size_t inFirst = 0;
        size_t inSecond = 0;
        size_t firstIndex = 0;
        size_t secondIndex = 0;
    };
    std::unordered_map<std::string, SameLetters> byLetters;
    byLetters.reserve(first.size() + second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SameLetters& letters = byLetters[indexKey(first[i])];
        ++letters.inFirst;
        letters.firstIndex = i;
    }
    for (size_t j = 0; j < second.size(); ++j) {
        SameLetters& letters = byLetters[indexKey(second[j])];
        ++letters.inSecond;
        letters.secondIndex = j;
    }
    // One name of those letters on each side: the same spelling was paired above already.
    for (const auto& [key, letters] : byLetters) {
        // The counts decide, not the indexes: with two names of one key in `first`, inFirst is 2,
        // so the last index stored there is never used.
        if (letters.inFirst == 1 && letters.inSecond == 1) {
            partner[letters.secondIndex] = letters.firstIndex;
        }
    }
    return partner;
}

}  // namespace dolvanik
