// The comparison document: the result store and every operation of a comparison run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/compare_entry.h"
#include "engine/compare_request.h"
#include "engine/name_index.h"
#include "engine/progress_sink.h"

namespace dolvanik::platform {
class DirectoryCache;
class SideThread;
class TreeReader;
}  // namespace dolvanik::platform

namespace dolvanik {

// The names of directory 1's subdirectories, by the path of the directory that holds them ("" for
// the top), as the file system spells them.
using Dir1Subdirectories = std::unordered_map<std::string, std::vector<std::string>>;

// Chunk size of the content comparison.
inline constexpr size_t kCompareChunkSize = 512000;

class CompareDocument {
  public:
    explicit CompareDocument(ProgressSink* sink = nullptr);
    virtual ~CompareDocument();
    CompareDocument(const CompareDocument&) = delete;
    CompareDocument& operator=(const CompareDocument&) = delete;

    // Where the run tells what happens (the front end's status texts); none between runs.
    void SetSink(ProgressSink* sink) { sink_ = sink; }
    ProgressSink* Sink() const { return sink_; }

    // The store.
    std::vector<std::unique_ptr<CompareEntry>> entries;  // the result, in scan order
    NameIndex nameIndex;                                 // indexKey(name) -> index in entries
    std::string runDir1;  // directories of the last run, as the directory bar gave them
    std::string runDir2;
    AppSettings runSettings;  // the settings of the run, as its request gave them
    // The subdirectories of directory 1, only while a run that reads subdirectories is busy: the
    // scan of directory 2 pairs its subdirectories with these, and with the option that reads
    // only directory 1's subdirectories it enters just those that found a partner.
    std::unique_ptr<Dir1Subdirectories> subdirSet;
    int32_t cancelRequested = 0;
    int32_t scanCount = 0;  // directory-2 files read so far
    int64_t totalBytes = 0;
    int64_t doneBytes = 0;

    void DeleteEntries();
    // Directory 1's record of `name`: the one spelled so, else the only one of the same letters
    // without regard to case; none when there is no such record or several.
    CompareEntry* FindEntry(const std::string& name);
    bool PollCancel();

    // The comparison of command "Dateien einlesen und vergleichen": discards the store, reads
    // both directories and classifies the records. The front end clears its list before (the
    // rows point to the records) and shows the result after.
    CompareResult Run(const CompareRequest& request);

    // Reads one tree into the store: pass 1 creates records, pass 2 pairs or adds them.
    // `relativeDir` is nullptr at the top level. False when Escape stopped it or a record could
    // not be created.
    bool ScanDirectory(int pass, const std::string& root, const std::string* relativeDir,
                       bool withSubdirectories, bool onlyDir1Subdirectories);

    // Content comparison of the pair `name` (`nameInDir2` is its spelling in directory 2).
    // True when no difference was found: equal, or the comparison failed. Escape is polled
    // between chunks; a cancelled pair returns true with `cancelRequested` set, and its result
    // means nothing.
    bool CompareContentsCFile(const std::string& name, int64_t size, const std::string& nameInDir2);
    bool CompareContentsReadFile(const std::string& name, int64_t size,
                                 const std::string& nameInDir2);

    void ClassifyEntries();

  private:
    // One directory of a scan. `relativeDir` is "" at the top; in pass 2, `dir1Dir` is the path of
    // the directory of directory 1 that this one pairs with (nullptr when there is none).
    bool ScanLevel(int pass, const std::string& root, const std::string& relativeDir,
                   const std::string* dir1Dir, bool withSubdirectories,
                   bool onlyDir1Subdirectories);

    // The buffers of the content comparison, obtained once for the life of the document.
    struct CompareBuffers {
        std::unique_ptr<char[]> first{new char[kCompareChunkSize]};
        std::unique_ptr<char[]> second{new char[kCompareChunkSize]};
    };
    CompareBuffers* Buffers();
    CompareBuffers* BeginPair(const std::string& name);
    void ReportReadError(const std::string& path1, const std::string& path2, int code);
    bool CompareChunk(const char* a, const char* b, size_t n, int64_t savedDone, int64_t size);
    bool CancelBetweenChunks();
    // The thread that reads the second file of a pair of `size` bytes while this one reads the
    // first; nullptr when the pair is read here alone (a small pair, or no thread to be had).
    platform::SideThread* SideReader(int64_t size);
    // The directories the pairs' files are opened in, for each side; held only while pairs are
    // compared.
    platform::DirectoryCache* Directories(int side);
    // Ends the side thread and closes the directories: they live only while pairs are compared.
    void EndContentPhase();

    ProgressSink* sink_;
    platform::TreeReader* treeReader_ = nullptr;  // the reader of the tree being scanned
    std::unique_ptr<CompareBuffers> buffers_;
    std::unique_ptr<platform::SideThread> sideThread_;
    bool sideThreadFailed_ = false;
    std::unique_ptr<platform::DirectoryCache> directories_[2];
};

// "%d:%02d:%02d Std", "%d:%02d Min" or "%d Sekunden".
std::string FormatDuration(uint32_t seconds);

// The system's text for `code`, a line feed and "Fehlercode = " with the code.
std::string FormatSystemError(int32_t code);

}  // namespace dolvanik
