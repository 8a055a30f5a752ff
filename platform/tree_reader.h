// Reads a directory tree ahead of the scan on threads of their own, so that the system's work of
// listing and examining entries overlaps with the scan's work of building records, and the
// examining of several directories shares the processors.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/dir_search.h"

namespace dolvanik::platform {

class TreeReader {
  public:
    // The names of the subdirectories the walk enters, in the listing's order, given a
    // directory's path relative to the root ("" for the root) and its listing. Called once per
    // directory listed, in the walk's order, on the reader's thread; it must give the answer the
    // scan itself will give. An empty filter enters every subdirectory.
    using EnterFilter = std::function<std::vector<std::string>(
        const std::string& relativeDir, const std::vector<DirEntryInfo>& listing)>;

    // Lists the directory `relativeDir` ("" for the root) into `listing`, as ListDirectory does;
    // returns 0 or the system's error number.
    using Lister =
        std::function<int(const std::string& relativeDir, std::vector<DirEntryInfo>& listing)>;

    // Starts reading `root` depth-first, in the order in which a scan that enters the
    // subdirectories chosen by `enter` (none when `withSubdirectories` is false) asks for them.
    // `list`, when given, lists each directory in place of ListDirectory (the far end of a
    // connection lists beneath its tree); `root` is then not used.
    TreeReader(std::string root, bool withSubdirectories, EnterFilter enter, Lister list = {});
    // Stops the reading threads and waits for them.
    ~TreeReader();
    TreeReader(const TreeReader&) = delete;
    TreeReader& operator=(const TreeReader&) = delete;

    // The listing of `relativeDir` ("" for the root), which must be the next directory of the
    // walk, into `listing`, and the names of the subdirectories the walk enters into `enter`
    // (chosen by the filter: the scan enters exactly these, so that the decision is made once).
    // Returns 0, or the system's error number of a directory that cannot be read (`listing` is
    // then empty). If the scan ever asks out of order, the reader gives up and every later call
    // lists the directory directly (and counts in Fallbacks()).
    int Take(const std::string& relativeDir, std::vector<DirEntryInfo>& listing,
             std::vector<std::string>& enter);
    // How often a reader of this process gave up on its walk because it was asked out of order:
    // never, while the walks enter what their readers chose.
    static uint64_t Fallbacks() { return fallbacks_.load(); }
    // Counts a fallback of another reader of a walk (a far end's listings, taken at the near end),
    // which follows the same choice.
    static void CountFallback() { fallbacks_.fetch_add(1); }
    // The next listing of the walk, whichever directory it is, for a reader that sends the
    // listings on rather than scanning them: its directory into `relativeDir`, its error number
    // into `errorCode`, the subdirectories the walk enters into `enter`. False once the walk is
    // over.
    bool TakeNext(std::string& relativeDir, std::vector<DirEntryInfo>& listing, int& errorCode,
                  std::vector<std::string>& enter);

  private:
    struct Listing {
        std::string relativeDir;
        std::vector<DirEntryInfo> entries;
        int errorCode = 0;  // the entries are empty when the directory could not be read
        std::vector<std::string> enter;  // the subdirectories the walk enters, by their names
    };
    // A directory the walk will come to, listed ahead by a helper when one gets to it first.
    struct Ahead {
        enum class State { kWaiting, kListing, kDone } state = State::kWaiting;
        Listing listing;
    };

    // The subdirectories of `entries` that the walk enters.
    std::vector<std::string> Choose(const std::string& relativeDir,
                                    const std::vector<DirEntryInfo>& entries) const;
    void Walk(const std::string& relativeDir);
    Listing Obtain(const std::string& relativeDir);
    void ListAhead();
    void Push(Listing listing);
    std::string FullPath(const std::string& relativeDir) const;
    Listing List(const std::string& relativeDir) const;

    const std::string root_;
    const bool withSubdirectories_;
    const EnterFilter enter_;
    const Lister list_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The listings ready for the scan, in the walk's order.
    std::deque<Listing> queue_;
    size_t queuedEntries_ = 0;
    bool finished_ = false;
    bool outOfOrder_ = false;
    // The directories the walk has yet to come to, those it needs first at the front; the
    // helpers take them from there. `ahead_` holds each of them until the walk takes it.
    std::list<std::string> toList_;
    std::unordered_map<std::string, Ahead> ahead_;
    size_t aheadEntries_ = 0;  // entries of the listings done ahead and not yet taken
    std::atomic<bool> stop_{false};
    std::vector<std::thread> helpers_;
    std::thread thread_;
    static std::atomic<uint64_t> fallbacks_;
};

}  // namespace dolvanik::platform
