/*
 * Decides what a walk of a scan takes and enters. FileIsTaken filters files by the attribute
 * switches. SubdirectoriesEntered builds the reader's filter: for each listed directory it drops
 * the subdirectories that exclusion patterns match, then, when directory 1's subdirectories are
 * given, keeps only those that SubdirectoryPartners pairs with one there. The pairing state
 * carries from one listing to the next the directory-1 path that each entered directory-2
 * subdirectory stands for, so a parent must be asked before its children, one directory at a time.
 */
#include "engine/walk_rules.h"

#include "engine/name_pairing.h"
#include "platform/path.h"

namespace dolvanik {

using platform::DirEntryInfo;

// Normal on takes every file, whatever its attributes; otherwise a file is taken when it has at
// least one attribute whose switch is on. Example: with Normal 0 and only Hidden 1, a file with
// the archive bit alone is not taken.
bool FileIsTaken(uint32_t attributes, const AppSettings& settings) {
    using namespace platform;
    return (settings.Archiv != 0 && (attributes & kAttrArchive) != 0) ||
           (settings.RDOnly != 0 && (attributes & kAttrReadOnly) != 0) ||
           (settings.Hidden != 0 && (attributes & kAttrHidden) != 0) ||
           (settings.System != 0 && (attributes & kAttrSystem) != 0) || settings.Normal != 0;
}

std::string JoinRelative(const std::string& dir, const std::string& name) {
    // The top is "", so its children are their bare names: ("", "a") gives "a", while ("a", "b")
    // gives "a", the separator, then "b".
    return dir.empty() ? name : dir + platform::kPathSeparator + name;
}

std::vector<const std::string*> SubdirectoryPartners(const std::vector<std::string>& dir1Names,
                                                     const std::vector<DirEntryInfo>& listing) {
    std::vector<const std::string*> partners(listing.size(), nullptr);
    std::vector<std::string_view> first(dir1Names.begin(), dir1Names.end());
    std::vector<std::string_view> second;
    // Only directory entries go to PairNames, and `at` maps each back to its place in the listing,
    // so files keep nullptr. The returned pointers point into dir1Names and are valid only while
    // it lives.
    std::vector<size_t> at;
    for (size_t i = 0; i < listing.size(); ++i) {
        if ((listing[i].attributes & platform::kAttrDirectory) == 0) continue;
        second.push_back(listing[i].name);
        at.push_back(i);
    }
    const std::vector<size_t> partner = PairNames(first, second);
    for (size_t k = 0; k < partner.size(); ++k) {
        if (partner[k] != kNoPartner) partners[at[k]] = &dir1Names[partner[k]];
    }
    return partners;
}

namespace {

// Carries directory 1's path of each directory still to be listed down the walk, so that a
// directory of directory 2 is paired with the right directory's subdirectories.
class PairedSubdirectories {
  public:
    explicit PairedSubdirectories(const Dir1Subdirectories* dir1) : dir1_(dir1) {}

    // Those of `directories` (the subdirectories left of a listing) with a partner.
    std::vector<std::string> operator()(const std::string& relativeDir,
                                        const std::vector<DirEntryInfo>& directories) {
        std::string dir1Dir;
        if (!relativeDir.empty()) {
            auto it = pending_.find(relativeDir);
            // A directory not recorded when its parent was listed has no known partner, so nothing
            // below it is entered; the found entry is erased because each directory is asked once.
            if (it == pending_.end()) return {};
            dir1Dir = std::move(it->second);
            pending_.erase(it);
        }
        std::vector<std::string> enter;
        auto names = dir1_->find(dir1Dir);
        if (names == dir1_->end()) return enter;
        const std::vector<const std::string*> partners =
            SubdirectoryPartners(names->second, directories);
        for (size_t i = 0; i < directories.size(); ++i) {
            if (partners[i] == nullptr) continue;
            enter.push_back(directories[i].name);
            // Example, writing the separator as /: if PairNames pairs directory 2's "B" under "x"
            // with directory 1's "b" under "y", then "x/B" is stored with "y/b", and dir1_ is
            // looked up under "y/b" when "x/B" is listed.
            pending_.emplace(JoinRelative(relativeDir, directories[i].name),
                             JoinRelative(dir1Dir, *partners[i]));
        }
        return enter;
    }

  private:
    const Dir1Subdirectories* dir1_;
    std::unordered_map<std::string, std::string> pending_;
};

}  // namespace

platform::TreeReader::EnterFilter SubdirectoriesEntered(const Dir1Subdirectories* dir1,
                                                        const ExclusionFilter* exclusions,
                                                        const std::atomic<bool>* stop) {
    // Shared, because the reader copies its filter; one walk asks it, one directory at a time.
    auto paired = dir1 != nullptr ? std::make_shared<PairedSubdirectories>(dir1) : nullptr;
    return [paired, exclusions, stop](const std::string& relativeDir,
                                      const std::vector<DirEntryInfo>& listing) {
        const bool excluding = exclusions != nullptr && !exclusions->Empty();
        // Without patterns nor pairing, the choice is every subdirectory: no copy of the listing.
        if (!excluding && !paired) return platform::SubdirectoryNames(listing);
        std::vector<DirEntryInfo> directories;
        for (const DirEntryInfo& item : listing) {
            if ((item.attributes & platform::kAttrDirectory) != 0) directories.push_back(item);
        }
        if (excluding) {
            const bool complete = DropExcluded(*exclusions, relativeDir, directories, [stop] {
                return stop != nullptr && stop->load(std::memory_order_relaxed);
            });
            // A match cut short by `stop` enters nothing. Exclusion runs before pairing, so an
            // excluded subdirectory never gets a pending_ entry.
            if (!complete) return std::vector<std::string>();
        }
        if (paired) return (*paired)(relativeDir, directories);
        std::vector<std::string> names;
        names.reserve(directories.size());
        for (DirEntryInfo& item : directories) names.push_back(std::move(item.name));
        return names;
    };
}

}  // namespace dolvanik
