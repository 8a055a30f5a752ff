// What a comparison run is given and what it gives back. The front ends make the request from
// their own controls (the window's directory bar and settings, the terminal's options) and keep
// the result of their last run: the list's rows, the copy loop, the clipboard, the CSV export,
// the printout and the terminal's output all read the records and directories from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/app_settings.h"
#include "engine/compare_entry.h"
#include "engine/name_index.h"

namespace dolvanik {

struct CompareRequest {
    std::string dir1;  // as the directory bar gives it: ending in the separator
    std::string dir2;
    bool withSubdirectories = true;
    bool onlyDir1Subdirectories = false;
    AppSettings settings;  // as they are when the run starts
};

struct CompareResult {
    std::vector<std::unique_ptr<CompareEntry>> entries;  // the records, in scan order
    NameIndex nameIndex;  // indexKey(name) -> index in entries, for directory 1's records
    std::string runDir1;  // the directories of the run, as the request gave them
    std::string runDir2;
    // Escape stopped the run: `entries` and `nameIndex` are empty, the directories are kept.
    bool cancelled = false;

    // Directory 1's record of `name`: the one spelled so, else the only one of the same letters
    // without regard to case; none when there is no such record or several.
    CompareEntry* FindEntry(const std::string& name) const;
};

}  // namespace dolvanik
