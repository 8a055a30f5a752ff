// The comparison engine: a request in, the records of the run out. Between runs it keeps
// nothing but its read buffers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/compare_request.h"
#include "engine/content_compare.h"
#include "engine/exclusion_filter.h"
#include "engine/progress_sink.h"
#include "engine/recompare.h"
#include "engine/tree_source.h"
#include "engine/walk_rules.h"

namespace dolvanik {

class CompareDocument {
  public:
    explicit CompareDocument(ProgressSink* sink = nullptr);
    ~CompareDocument();
    CompareDocument(const CompareDocument&) = delete;
    CompareDocument& operator=(const CompareDocument&) = delete;

    // Where the run tells what happens (the front end's status texts); none between runs.
    void SetSink(ProgressSink* sink);
    ProgressSink* Sink() const { return sink_; }

    // The comparison of command "Dateien einlesen und vergleichen": reads both directories and
    // classifies the records. The result holds the records and the directories of the run; the
    // document keeps nothing of it. The front end lets go of its previous result before (its
    // rows point to those records) and shows this one after.
    CompareResult Run(const CompareRequest& request);

    // Compares `records` of `result` again with `settings`, as a run would have found them now:
    // each side looked up anew (the name in directory 2 as the record has it, or as
    // `dir2Spelling` gives it for a record without a file there), presence, sizes and times taken
    // over, the flag settled by the run's rules, the content read for pairs of equal size. The
    // records are changed in place; those gone from both sides leave `entries`. The sink is told
    // of the content phase, each pair and each failure, and asked about Escape. `openTree` opens
    // the trees of the result's directories as the run's request did (none: both are local).
    RecompareOutcome Recompare(CompareResult& result, const std::vector<CompareEntry*>& records,
                               const AppSettings& settings,
                               const Dir2Spelling& dir2Spelling = nullptr,
                               const TreeOpener& openTree = nullptr);

  private:
    bool PollCancel();

    // Reads one tree into the result: pass 1 creates records, pass 2 pairs or adds them. False
    // when Escape stopped it or a record could not be created.
    bool ScanDirectory(int pass, const std::string& root, bool withSubdirectories,
                       bool onlyDir1Subdirectories);
    // One directory of a scan, as `reader` lists it and enters its subdirectories.
    // `relativeDir` is "" at the top; in pass 2, `dir1Dir` is the path of the directory of
    // directory 1 that this one pairs with (nullptr when there is none).
    bool ScanLevel(int pass, TreeWalk& reader, const std::string& root,
                   const std::string& relativeDir, const std::string* dir1Dir,
                   bool onlyDir1Subdirectories);

    // The tree of pass `pass` cannot be reached: its failure (or `failure`) told, the run
    // cancelled; only the cancel when the user asked for one meanwhile.
    void TreeLost(int pass, std::string failure);
    // Opens the trees of the run by the request; false when one cannot be reached (told).
    bool OpenTrees(const CompareRequest& request);

    void ClassifyEntries();
    // The content phase of a run with a tree on another machine: every pair by the digests of
    // its files, each hashed where it lives, many pairs in flight.
    void CompareByDigests(const std::vector<uint32_t>& contentQueue);
    // The content comparison of a pair of equal size by the run's algorithm; `ahead`, when
    // there is one, has read pair number `pairNumber` ahead of it.
    PairContent ComparePair(const CompareEntry& pair, PairsInFlight* ahead = nullptr,
                            size_t pairNumber = 0);
    // Flags `pair`, of equal size, by what its content comparison found and by its times.
    void SettlePair(CompareResult& result, CompareEntry& pair, PairContent content);
    // Takes note of what the trees of a run can tell: which is a manifest, whose missing times
    // are not known rather than absent.
    void NoteRecords(const TreeSource& tree1, const TreeSource& tree2);

    // The working state of the run that is busy.
    CompareResult result_;    // the result as far as the run has come
    AppSettings runSettings;  // the settings of the run, as its request gave them
    // The subdirectories of directory 1, only while a run that reads subdirectories is busy: the
    // scan of directory 2 pairs its subdirectories with these, and with the option that reads
    // only directory 1's subdirectories it enters just those that found a partner.
    std::unique_ptr<Dir1Subdirectories> subdirSet;
    int32_t cancelRequested = 0;
    int32_t scanCount = 0;  // directory-2 files read so far

    ProgressSink* sink_;
    std::shared_ptr<const ExclusionFilter> exclusions_;  // the names the run leaves out
    std::atomic<bool> readerStop_{false};                // set when the scan lets go of its reader
    // The trees of the run (directory 1, directory 2), the rules its walks share, and the walk of
    // directory 2 started while directory 1 is read, where a far end can list it meanwhile.
    std::unique_ptr<TreeSource> trees_[2];
    WalkRules walkRules_;
    std::unique_ptr<TreeWalk> walkAhead_;
    ContentComparison contents_;       // keeps its read buffers from one run to the next
    bool record_[2] = {false, false};  // the side is a manifest (TreeSource::IsRecord)
};

// The largest time tolerance, a day; the setting is read as 0 ... this.
inline constexpr int32_t kMaxTimeTolerance = 86400;

// Whether two last-write times count as equal for the flags: they differ by at most
// `toleranceSeconds` (read as 0 ... kMaxTimeTolerance), or, with `daylightSaving`, by one hour
// plus or minus the tolerance (a copy on a file system that keeps local time, read after the
// clocks changed). Contents are compared in full whatever the times say.
bool TimesCountEqual(int64_t time1, int64_t time2, int32_t toleranceSeconds, bool daylightSaving);

// The flag a record gets by presence and size alone ("1", "2" or "<>"); 0 for a pair of equal
// size, which its content decides.
uint32_t FlagBySize(uint32_t state, int64_t size1, int64_t size2);

// "%d:%02d:%02d Std", "%d:%02d Min" or "%d Sekunden".
std::string FormatDuration(uint32_t seconds);

// The system's text for `code`, a line feed and "Fehlercode = " with the code.
std::string FormatSystemError(int32_t code);

}  // namespace dolvanik
