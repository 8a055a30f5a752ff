#include "engine/compare_document.h"
#include "platform/dir_search.h"
#include "platform/path.h"
#include "platform/tree_reader.h"
#include "res/string_table.h"

namespace dolvanik {
namespace {

bool FileIsTaken(uint32_t attributes, const AppSettings& settings) {
    using namespace platform;
    return (settings.Archiv != 0 && (attributes & kAttrArchive) != 0) ||
           (settings.RDOnly != 0 && (attributes & kAttrReadOnly) != 0) ||
           (settings.Hidden != 0 && (attributes & kAttrHidden) != 0) ||
           (settings.System != 0 && (attributes & kAttrSystem) != 0) || settings.Normal != 0;
}

}  // namespace

bool CompareDocument::ScanDirectory(int pass, const std::string& root,
                                    const std::string* relativeDir, bool withSubdirectories,
                                    bool onlyDir1Subdirectories) {
    if (cancelRequested) return false;

    // The top level starts a reader that lists the tree ahead of this walk; it enters exactly
    // the subdirectories this walk enters, and is stopped on every way out.
    std::unique_ptr<platform::TreeReader> ownReader;
    if (relativeDir == nullptr) {
        platform::TreeReader::EnterFilter enter = [](const std::string&) { return true; };
        if (pass != 1 && onlyDir1Subdirectories && subdirSet) {
            const auto* dir1Subdirectories = subdirSet.get();
            enter = [dir1Subdirectories](const std::string& sub) {
                return dir1Subdirectories->count(indexKey(sub)) != 0;
            };
        }
        ownReader =
            std::make_unique<platform::TreeReader>(root, withSubdirectories, std::move(enter));
        treeReader_ = ownReader.get();
    }
    struct ReaderReset {
        platform::TreeReader** reader;
        bool owner;
        ~ReaderReset() {
            if (owner) *reader = nullptr;
        }
    } readerReset{&treeReader_, relativeDir == nullptr};

    // A directory that cannot be listed counts as empty, without a word.
    std::optional<std::vector<platform::DirEntryInfo>> listing;
    std::string directory = platform::WithTrailingSeparator(root);
    if (relativeDir != nullptr)
        directory = platform::WithTrailingSeparator(directory + *relativeDir);
    int listError = 0;
    if (treeReader_ != nullptr) {
        listing =
            treeReader_->Take(relativeDir != nullptr ? *relativeDir : std::string(), &listError);
    } else {
        listing = platform::ListDirectory(directory, &listError);
    }
    if (!listing) {
        host_->DirectoryUnreadable(directory, listError);
        return true;
    }

    if (PollCancel()) return false;
    const AppSettings& settings = host_->Settings();

    for (size_t i = 0; i < listing->size(); ++i) {
        if (i > 0 && PollCancel()) return false;
        platform::DirEntryInfo& item = (*listing)[i];
        std::string relativeName = relativeDir != nullptr
                                       ? *relativeDir + platform::kPathSeparator + item.name
                                       : item.name;

        if ((item.attributes & platform::kAttrDirectory) == 0) {
            if (!FileIsTaken(item.attributes, settings)) continue;
            try {
                if (pass == 1) {
                    auto record = std::make_unique<CompareEntry>();
                    record->state = kInDir1;
                    record->size1 = item.size;
                    record->time1 = item.lastWriteTime;
                    uint32_t index = static_cast<uint32_t>(entries.size());
                    std::string key = indexKey(relativeName);
                    record->name = std::move(relativeName);
                    entries.push_back(std::move(record));
                    // A later name with the same key takes the index over.
                    nameIndex.insert_or_assign(std::move(key), index);
                } else {
                    ++scanCount;
                    CompareEntry* record = FindEntry(relativeName);
                    if (record == nullptr) {
                        auto created = std::make_unique<CompareEntry>();
                        created->name = relativeName;
                        record = created.get();
                        entries.push_back(std::move(created));  // not entered in the index
                    } else {
                        // Two spellings of the name in directory 2: the one read last gives the
                        // size and time, so the content comparison must read that one too.
                        record->name2 = record->name != relativeName ? relativeName : std::string();
                    }
                    record->size2 = item.size;
                    record->time2 = item.lastWriteTime;
                    record->state |= kInDir2;
                }
            } catch (const std::bad_alloc&) {
                host_->ShowMessage(res::LoadString(res::IDS_OUT_OF_MEMORY));
                return false;
            }
            ShowFileCount(true);
        } else if (withSubdirectories) {
            const std::string& subPath = relativeName;
            if (onlyDir1Subdirectories && subdirSet) {
                std::string key = indexKey(subPath);
                if (pass == 1) {
                    subdirSet->insert(std::move(key));
                } else if (subdirSet->find(key) == subdirSet->end()) {
                    continue;
                }
            }
            if (!ScanDirectory(pass, root, &subPath, withSubdirectories, onlyDir1Subdirectories)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace dolvanik
