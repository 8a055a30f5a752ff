#include "tests/support/compare_entries.h"

#include "engine/record_storage.h"

namespace dolvanik::test {

std::string_view KeepName(const std::string& name) {
    static RecordStorage names;
    return names.KeepName(name);
}

CompareEntry Entry(const std::string& name, uint32_t state) {
    CompareEntry e;
    e.name = KeepName(name);
    e.state = state;
    return e;
}

}  // namespace dolvanik::test
