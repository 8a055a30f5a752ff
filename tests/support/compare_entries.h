// Records made by hand for the tests of what works on the rows of a result (the copy, the
// move), without a comparison run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/compare_entry.h"
#include "engine/record_storage.h"

namespace dolvanik::test {

// The storage that keeps the names below, for as long as the test program runs (a second
// spelling is given through it too).
RecordStorage& KeptNames();

// `name` kept for as long as the test program runs, as a record's name must be.
std::string_view KeepName(const std::string& name);

// A record of `name` with the flags `state` and nothing else set.
CompareEntry Entry(const std::string& name, uint32_t state);

}  // namespace dolvanik::test
