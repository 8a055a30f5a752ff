// The map from a name's pairing key to the indexes of its records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dolvanik {

// The key under which a relative name is looked up: its upper case, so that names of the two
// trees that differ only in letter case meet under one key.
std::string indexKey(std::string_view name);

// Several records can share a key: a directory may hold a.txt and A.txt side by side.
using NameIndex = std::unordered_multimap<std::string, uint32_t>;

}  // namespace dolvanik
