// The rules by which a scan walks a tree: which files it takes and which subdirectories it
// enters. The scan itself and a tree's far end, which walks the tree where it lives, both follow
// them, so that the far end reads exactly the directories the scan will ask for.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/app_settings.h"
#include "engine/exclusion_filter.h"
#include "platform/dir_search.h"
#include "platform/tree_reader.h"

namespace dolvanik {

// The names of directory 1's subdirectories, by the path of the directory that holds them ("" for
// the top), as the file system spells them.
using Dir1Subdirectories = std::unordered_map<std::string, std::vector<std::string>>;

// Whether the scan takes a file of `attributes` (the attribute switches of the settings).
bool FileIsTaken(uint32_t attributes, const AppSettings& settings);

// `name` in the directory `dir` ("" for the top).
std::string JoinRelative(const std::string& dir, const std::string& name);

// For each entry of a listing of directory 2, the name of the subdirectory of directory 1 that
// it pairs with; nullptr for files and for subdirectories without a partner. `dir1Names` are the
// subdirectories of the matching directory of directory 1.
std::vector<const std::string*> SubdirectoryPartners(
    const std::vector<std::string>& dir1Names, const std::vector<platform::DirEntryInfo>& listing);

// The one decision of which subdirectories a walk enters, made on a reader's thread for each
// directory as it is listed; the scan enters exactly what its reader chose, and a far end walks by
// the same choice. Every subdirectory that no exclusion pattern takes out (`exclusions` may be
// nullptr), and, with `dir1` given (a scan of directory 2 that reads only the subdirectories
// directory 1 has too), only those with a partner there by the scan's pairing. Asked once per
// directory, in the walk's order. `stop` set ends the matching of patterns (the reader is being
// stopped, and its choice no longer counts).
platform::TreeReader::EnterFilter SubdirectoriesEntered(const Dir1Subdirectories* dir1,
                                                        const ExclusionFilter* exclusions,
                                                        const std::atomic<bool>* stop);

}  // namespace dolvanik
