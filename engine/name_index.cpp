#include "engine/name_index.h"

#include "platform/upper_case.h"

namespace dolvanik {

std::string indexKey(std::string_view name) {
    return platform::UpperCase(name);
}

}  // namespace dolvanik
