// The text the clipboard command puts on the clipboard.
#pragma once

#include <string>
#include <vector>

#include "engine/compare_entry.h"

namespace dolvanik {

struct ClipChoices {
    bool marked = true;   // the selected rows
    bool inDir1 = false;  // every row present in directory 1
    bool inDir2 = false;  // every row present in directory 2
    bool withDirectory = false;
};

struct ClipRow {
    const CompareEntry* entry;
    bool selected;
};

struct ClipText {
    std::string text;  // each name followed by a line feed, as a shell takes it
    int count = 0;
};

// The names of the taken rows in list order, one per row, with directory 1 of the run in front
// for files present there and directory 2 otherwise (with exactly one separator between).
ClipText BuildClipText(const std::vector<ClipRow>& rows, const ClipChoices& choices,
                       const std::string& runDir1, const std::string& runDir2);

}  // namespace dolvanik
