// What a comparison run is given and what it gives back. The front ends make the request from
// their own controls (the window's directory bar and settings, the terminal's options) and keep
// the result of their last run: the list's rows, the copy loop, the clipboard, the CSV export,
// the printout and the terminal's output all read the records and directories from it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/app_settings.h"
#include "engine/compare_entry.h"
#include "engine/exclusion_filter.h"
#include "engine/name_index.h"
#include "engine/record_storage.h"
#include "engine/tree_source.h"

namespace dolvanik {

struct CompareRequest {
    std::string dir1;  // as the directory bar gives it: ending in the separator
    std::string dir2;
    bool withSubdirectories = true;
    bool onlyDir1Subdirectories = false;
    AppSettings settings;  // as they are when the run starts
    // Exclusion patterns besides those of the setting `Ausschliessen` (the terminal's --exclude).
    std::vector<std::string> exclusions = {};
    // A cancelled run keeps the records whose flag it had settled (the window's setting
    // `AbgebrochenBehalten`); otherwise it keeps none.
    bool keepFinishedOnCancel = false;
    // The texts of files of exclusion patterns, one pattern a line (the terminal's
    // --exclude-from): taken whole, since such a list may hold hundreds of thousands.
    std::vector<std::string> exclusionLists = {};
    // The settings file that `settings` were read from: a message about a setting names it.
    std::string settingsFile = {};
    // The filter of the exclusion patterns above (MakeExclusions), when the front end has made
    // it already to report a faulty pattern in its own words before the run; the run makes it
    // itself when there is none.
    std::shared_ptr<const ExclusionFilter> exclusionFilter = {};
    // Opens the tree each directory names: a front end that reaches trees on other machines
    // gives its own; without one both are directories of this machine.
    TreeOpener openTree = {};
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
    // Which of them was a manifest (TreeSource::IsRecord), read only: told once the trees are
    // opened, so that the window need not look at the files again.
    bool runRecord[2] = {false, false};
    // Escape stopped the run: `entries` and `nameIndex` are empty, the directories are kept;
    // with `keepFinishedOnCancel` they hold the records that have their flag.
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
    // Drops from `entries` the records without a flag (their pair was not compared to the end)
    // and indexes the rest anew; the storage keeps the dropped ones until the result goes.
    void KeepFlaggedEntries();
    // Indexes the records of directory 1 anew: once the scan has read directory 1, and after
    // records left `entries` or their presence in directory 1 changed. Throws std::bad_alloc;
    // the index is empty then.
    void IndexEntries();

    // Flags `entry`, a pair whose content could not be compared, "<>" with kContentUnreadable
    // (its content is not known to be equal, so a copy of the "<>" files brings it over again),
    // and keeps `failure`, the text the run reported for it.
    void SetUnreadable(CompareEntry& entry, std::string failure);
    // The text of the failure of `entry`'s content comparison; empty when the record carries
    // none.
    std::string_view FailureOf(const CompareEntry& entry) const;
    // Takes the mark and the text of a failed content comparison from `entry`, and its flag.
    void ClearFlag(CompareEntry& entry);

    RecordStorage storage;  // the records of `entries` and their names

  private:
    // The failures by record: few in any run, so they are kept here rather than in every record.
    std::unordered_map<const CompareEntry*, std::string> failures_;
};

}  // namespace dolvanik
