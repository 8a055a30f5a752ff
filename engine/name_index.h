// The map from a name's pairing key to the index of its record.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace dolvanik {

// The key under which a relative name is paired: its upper case, so that names of the two
// trees pair without regard to letter case.
std::string indexKey(std::string_view name);

using NameIndex = std::unordered_map<std::string, uint32_t>;

}  // namespace dolvanik
