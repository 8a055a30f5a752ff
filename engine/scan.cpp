#include <atomic>
#include <unordered_map>

#include "engine/compare_document.h"
#include "engine/exclusion_filter.h"
#include "engine/name_pairing.h"
#include "engine/walk_rules.h"
#include "platform/dir_search.h"
#include "platform/path.h"
#include "res/string_table.h"

namespace dolvanik {
namespace {

using platform::DirEntryInfo;

// The record of the file of directory 1 that a file of directory 2 pairs with, or nullptr.
// `dir1Name` is the file's name with directory 1's spelling of its directory, whose leaf begins
// at `leafStart`; `onlyOneInDir2()` tells whether it is the only file of its letters in its
// directory of directory 2, and is asked only for a pair that differs in letter case.
template <typename OnlyOneInDir2>
CompareEntry* Dir1Partner(const NameIndex& nameIndex, const std::vector<CompareEntry*>& entries,
                          const std::string& dir1Name, size_t leafStart,
                          OnlyOneInDir2 onlyOneInDir2) {
    CompareEntry* spelledSo = nullptr;
    CompareEntry* sameLetters = nullptr;
    int count = 0;
    nameIndex.ForEach(indexKey(dir1Name), entries, [&](CompareEntry* record) {
        const std::string_view name = record->name;
        // Sub/a.txt and sub/A.txt share the key; only names of the same directory count.
        if (name.compare(0, leafStart, dir1Name, 0, leafStart) != 0 ||
            name.find(platform::kPathSeparator, leafStart) != std::string::npos) {
            return false;
        }
        if (name == dir1Name) {
            spelledSo = record;
            return true;
        }
        sameLetters = record;
        ++count;
        return false;
    });
    // A record that has its file of directory 2 already never takes a second one.
    if (spelledSo != nullptr) return (spelledSo->state & kInDir2) == 0 ? spelledSo : nullptr;
    if (count == 1 && (sameLetters->state & kInDir2) == 0 && onlyOneInDir2()) return sameLetters;
    return nullptr;
}

}  // namespace

bool CompareDocument::ScanDirectory(int pass, const std::string& root, bool withSubdirectories,
                                    bool onlyDir1Subdirectories) {
    if (cancelRequested) return false;

    // A reader lists the tree ahead of this walk and decides which subdirectories it enters;
    // the walk enters exactly those. It is stopped on every way out, its matching of excluded
    // names told to end first.
    const bool onlyPaired = pass != 1 && onlyDir1Subdirectories && subdirSet;
    readerStop_.store(false);
    struct StopMatching {
        std::atomic<bool>* stop;
        ~StopMatching() { stop->store(true); }
    };
    WalkRules rules = walkRules_;
    rules.withSubdirectories = withSubdirectories;
    rules.onlyPairedWith = onlyPaired ? subdirSet.get() : nullptr;
    std::unique_ptr<TreeWalk> walk;
    if (pass == 2) walk = std::move(walkAhead_);
    std::string error;
    if (!walk) walk = trees_[pass - 1]->Walk(rules, error);
    if (!walk) {
        if (!cancelRequested) TreeLost(pass, error);
        return false;
    }
    const StopMatching stopMatching{&readerStop_};
    const std::string top;
    return ScanLevel(pass, *walk, root, top, &top, onlyDir1Subdirectories);
}

void CompareDocument::TreeLost(int pass, std::string failure) {
    // A far end lost while the user cancels is only the cancel.
    if (PollCancel()) return;
    if (failure.empty()) failure = trees_[pass - 1]->Failure();
    sink_->Failure(failure, true);
    cancelRequested = 1;
}

bool CompareDocument::ScanLevel(int pass, TreeWalk& reader, const std::string& root,
                                const std::string& relativeDir, const std::string* dir1Dir,
                                bool onlyDir1Subdirectories) {
    if (cancelRequested) return false;

    // A directory that cannot be listed counts as empty; the host decides whether to say so.
    std::vector<DirEntryInfo> listing;
    std::vector<std::string> enter;  // the subdirectories entered, in the listing's order
    const int listError = reader.Take(relativeDir, listing, enter);
    if (listError == kTreeUnreachable) {
        TreeLost(pass, {});
        return false;
    }
    if (cancelRequested) return false;  // the poll of a far end's walk
    if (listError != 0) {
        const std::string directory = platform::WithTrailingSeparator(root);
        sink_->DirectoryUnreadable(relativeDir.empty()
                                       ? directory
                                       : platform::WithTrailingSeparator(directory + relativeDir),
                                   listError);
        return true;
    }
    if (!exclusions_->Empty() &&
        !DropExcluded(*exclusions_, relativeDir, listing, [this] { return PollCancel(); })) {
        return false;
    }

    if (PollCancel()) return false;
    const AppSettings& settings = runSettings;

    // Pass 1 keeps the names of the subdirectories for pass 2, which pairs its own with them.
    std::vector<std::string>* subdirectoryNames = nullptr;
    std::vector<const std::string*> subdirectoryPartners;
    if (pass != 1 && !enter.empty() && subdirSet && dir1Dir != nullptr) {
        auto names = subdirSet->find(*dir1Dir);
        if (names != subdirSet->end()) {
            subdirectoryPartners = SubdirectoryPartners(names->second, listing);
        }
    }

    // Pass 2 pairs a file with directory 1's file of another letter case only when each is the
    // only one of its letters in its directory; directory 2's count is made when first needed.
    const bool sameSpelling = dir1Dir != nullptr && *dir1Dir == relativeDir;
    const size_t leafStart = dir1Dir == nullptr || dir1Dir->empty() ? 0 : dir1Dir->size() + 1;
    std::unordered_map<std::string, int> dir2Letters;
    bool dir2LettersCounted = false;
    auto onlyOneInDir2 = [&](const std::string& name) {
        if (!dir2LettersCounted) {
            for (const DirEntryInfo& other : listing) {
                if ((other.attributes & platform::kAttrDirectory) == 0 &&
                    FileIsTaken(other.attributes, settings)) {
                    ++dir2Letters[indexKey(other.name)];
                }
            }
            dir2LettersCounted = true;
        }
        return dir2Letters[indexKey(name)] == 1;
    };

    size_t entered = 0;  // the subdirectories of `enter` come to so far
    for (size_t i = 0; i < listing.size(); ++i) {
        if (i > 0 && PollCancel()) return false;
        DirEntryInfo& item = listing[i];
        std::string relativeName = JoinRelative(relativeDir, item.name);

        if ((item.attributes & platform::kAttrDirectory) == 0) {
            if (!FileIsTaken(item.attributes, settings)) continue;
            try {
                if (pass == 1) {
                    // Indexed when all of directory 1 is read (see Run).
                    CompareEntry* record = result_.AddEntry(relativeName);
                    record->state = kInDir1;
                    record->size1 = item.size;
                    record->time1 = item.lastWriteTime;
                } else {
                    ++scanCount;
                    CompareEntry* record = nullptr;
                    if (dir1Dir != nullptr) {
                        std::string otherSpelling;
                        if (!sameSpelling) otherSpelling = JoinRelative(*dir1Dir, item.name);
                        record = Dir1Partner(result_.nameIndex, result_.entries,
                                             sameSpelling ? relativeName : otherSpelling, leafStart,
                                             [&] { return onlyOneInDir2(item.name); });
                    }
                    if (record == nullptr) {
                        record = result_.AddEntry(relativeName);  // not entered in the index
                    } else if (record->name != relativeName) {
                        result_.storage.SetName2(*record, relativeName);
                    }
                    record->size2 = item.size;
                    record->time2 = item.lastWriteTime;
                    record->state |= kInDir2;
                }
            } catch (const std::bad_alloc&) {
                sink_->Failure(res::LoadString(res::IDS_OUT_OF_MEMORY), false);
                return false;
            }
            sink_->FilesRead(static_cast<int32_t>(result_.entries.size()), scanCount, false);
        } else if (entered < enter.size() && enter[entered] == item.name) {
            ++entered;
            // Directory 1's path of the subdirectory, in pass 2; none when it has no partner.
            std::string dir1Sub;
            const std::string* dir1SubPtr = nullptr;
            if (pass == 1) {
                if (subdirSet) {
                    if (subdirectoryNames == nullptr)
                        subdirectoryNames = &(*subdirSet)[relativeDir];
                    subdirectoryNames->push_back(item.name);
                }
            } else if (subdirSet) {
                const std::string* partner =
                    subdirectoryPartners.empty() ? nullptr : subdirectoryPartners[i];
                if (partner != nullptr) {
                    dir1Sub = JoinRelative(*dir1Dir, *partner);
                    dir1SubPtr = &dir1Sub;
                }
            } else if (dir1Dir != nullptr) {
                dir1Sub = JoinRelative(*dir1Dir, item.name);
                dir1SubPtr = &dir1Sub;
            }
            if (!ScanLevel(pass, reader, root, relativeName, dir1SubPtr, onlyDir1Subdirectories)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace dolvanik
