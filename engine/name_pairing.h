// Which names of one directory on each side belong together.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace dolvanik {

inline constexpr size_t kNoPartner = static_cast<size_t>(-1);

// Pairs the names of one directory in directory 1 (`first`) with those of the matching
// directory in directory 2 (`second`), names of one kind (files or subdirectories). This file
// system can hold a.txt and A.txt side by side, so a name pairs with the same spelling on the
// other side first. A name without one pairs with the other side's name of the same letters
// without regard to case only when each of the two is the only name of those letters on its side
// (a rename in letter case); any other choice would be a guess, so those names stay alone.
// Returns, for each name of `second`, the index of its partner in `first` or kNoPartner.
std::vector<size_t> PairNames(const std::vector<std::string_view>& first,
                              const std::vector<std::string_view>& second);

}  // namespace dolvanik
