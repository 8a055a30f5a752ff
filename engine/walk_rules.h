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

// Works out, on a reader's thread, which subdirectories of directory 2 the scan enters when it
// reads only those that directory 1 has too: the scan's own pairing, carried down the walk by
// remembering directory 1's path for each directory still to be listed. Asked once per directory,
// in the walk's order.
class PairedSubdirectoryFilter {
  public:
    explicit PairedSubdirectoryFilter(const Dir1Subdirectories* dir1) : dir1_(dir1) {}

    std::vector<std::string> operator()(const std::string& relativeDir,
                                        const std::vector<platform::DirEntryInfo>& listing) const;

  private:
    const Dir1Subdirectories* dir1_;
    std::shared_ptr<std::unordered_map<std::string, std::string>> pending_ =
        std::make_shared<std::unordered_map<std::string, std::string>>();
};

// A reader's choice of subdirectories, made on the listing without the excluded names, so
// that it enters exactly what the scan enters. `enter` empty: every subdirectory left. Only the
// subdirectories count for the choice, so only they are matched; `stop` set ends the matching
// (the reader is being stopped, and its choice no longer counts).
platform::TreeReader::EnterFilter WithoutExcluded(const ExclusionFilter* exclusions,
                                                  const std::atomic<bool>* stop,
                                                  platform::TreeReader::EnterFilter enter);

}  // namespace dolvanik
