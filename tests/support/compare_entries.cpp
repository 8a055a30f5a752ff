/*
 * Builds hand-made records whose names are kept in one static storage, so their views stay valid
 * until the program exits.
 */
#include "tests/support/compare_entries.h"

namespace dolvanik::test {

RecordStorage& KeptNames() {
    static RecordStorage names;
    return names;
}

std::string_view KeepName(const std::string& name) {
    return KeptNames().KeepName(name);
}

CompareEntry Entry(const std::string& name, uint32_t state) {
    CompareEntry e;
    e.name = KeepName(name);
    e.state = state;
    return e;
}

}  // namespace dolvanik::test
