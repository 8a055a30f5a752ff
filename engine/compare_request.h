// What a comparison run is given and what it gives back. The front ends make the request from
// their own controls (the window's directory bar and settings, the terminal's options); the
// records themselves stay in the document's store (`entries`, with `runDir1` and `runDir2`).
#pragma once

#include <string>
#include <vector>

#include "engine/app_settings.h"

namespace dolvanik {

struct CompareRequest {
    std::string dir1;  // as the directory bar gives it: ending in the separator
    std::string dir2;
    bool withSubdirectories = true;
    bool onlyDir1Subdirectories = false;
    AppSettings settings;  // as they are when the run starts
    // Exclusion patterns besides those of the setting `Ausschliessen` (the terminal's --exclude).
    std::vector<std::string> exclusions = {};
};

struct CompareResult {
    // Escape stopped the run: the store is empty, the directories of the run are kept.
    bool cancelled = false;
    // An exclusion pattern is not valid: nothing was read, the store is empty, and this is the
    // message (the front end has been told it as a failure too).
    std::string exclusionError;
};

}  // namespace dolvanik
