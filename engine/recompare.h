// Comparing some records of a result again, without a new run: after a copy has changed the
// target, or when the user asks for the selected rows. Each record is looked up on both sides
// anew and classified by the rules of the run (engine/classify.cpp), in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/compare_entry.h"

namespace dolvanik {

// The name under which a record's file is looked for in directory 2 when the record has none
// there yet (a file only in directory 1 that a copy may have brought over): the copy's own
// choice of spelling. Without it the record's name is taken.
using Dir2Spelling = std::function<std::string(const CompareEntry&)>;

struct RecompareOutcome {
    int32_t compared = 0;  // records settled anew, the removed ones included
    // Records whose file is gone from both sides. They are taken out of the result's `entries`
    // (the storage keeps them until the result goes, so pointers to them stay valid): a row
    // stands for a file on at least one side, and there is no flag for a file on neither.
    std::vector<const CompareEntry*> removed;
    // Records that could not be looked up (the system refused, for example a directory on the
    // way that may not be searched); each was kept as it was, and one failure told of them all.
    int32_t failed = 0;
    bool cancelled = false;  // Escape: the records not yet settled are as they were
};

}  // namespace dolvanik
