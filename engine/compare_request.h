// What a comparison run is given and what it gives back. The front ends make the request from
// their own controls (the window's directory bar and settings, the terminal's options) and keep
// the result of their last run: the list's rows, the copy loop, the clipboard, the CSV export,
// the printout and the terminal's output all read the records and directories from it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app_settings.h"
#include "engine/compare_entry.h"
#include "engine/exclusion_filter.h"
#include "engine/name_index.h"
#include "engine/record_storage.h"

namespace dolvanik {

struct CompareRequest {
    std::string dir1;  // as the directory bar gives it: ending in the separator
    std::string dir2;
    bool withSubdirectories = true;
    bool onlyDir1Subdirectories = false;
    AppSettings settings;  // as they are when the run starts
    // Exclusion patterns besides those of the setting `Ausschliessen` (the terminal's --exclude).
    std::vector<std::string> exclusions = {};
    // The texts of files of exclusion patterns, one pattern a line (the terminal's
    // --exclude-from): taken whole, since such a list may hold hundreds of thousands.
    std::vector<std::string> exclusionLists = {};
    // The settings file that `settings` were read from: a message about a setting names it.
    std::string settingsFile = {};
    // The filter of the exclusion patterns above (MakeExclusions), when the front end has made
    // it already to report a faulty pattern in its own words before the run; the run makes it
    // itself when there is none.
    std::shared_ptr<const ExclusionFilter> exclusionFilter = {};
};

// The filter of the run's exclusion patterns, those of the setting `Ausschliessen` and those of
// the request (its patterns, then its lists); nothing, with the message in `error`, when one is
// not valid. The message of a pattern of the setting says so and names the settings file; that
// of a pattern of the request is the pattern's own.
std::optional<ExclusionFilter> MakeExclusions(const CompareRequest& request, std::string& error);

struct CompareResult {
    std::vector<CompareEntry*> entries;  // the records, in scan order; `storage` holds them
    NameIndex nameIndex;  // indexKey(name) -> index in entries, for directory 1's records
    std::string runDir1;  // the directories of the run, as the request gave them
    std::string runDir2;
    // Escape stopped the run: `entries` and `nameIndex` are empty, the directories are kept.
    bool cancelled = false;

    // Directory 1's record of `name`: the one spelled so, else the only one of the same letters
    // without regard to case; none when there is no such record or several.
    CompareEntry* FindEntry(const std::string& name) const;
    // An exclusion pattern is not valid: nothing was read, `entries` is empty, and this is the
    // message (the front end has been told it as a failure too).
    std::string exclusionError;

    // Appends a record named `name` (copied into `storage`), as created: every other field zero
    // or empty. Throws std::bad_alloc; the records appended before stay as they are.
    CompareEntry* AddEntry(std::string_view name);
    // Drops every record and its name, and empties the index.
    void ClearEntries();

    RecordStorage storage;  // the records of `entries` and their names
};

}  // namespace dolvanik
