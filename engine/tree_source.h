// Where a tree of a comparison lives, as the scan and the content comparison reach it: the local
// file system (MakeLocalTree), or a far end on another machine (remote/remote_source.h). The scan
// takes a walk's listings from it; a pair with a side that is not local is compared by the
// SHA-256 digests of its files, each hashed where it lives. A pair of two local files is compared
// byte by byte as ever (ContentComparison and PairsInFlight), the source not asked.
//
// Calls return 0, the system's error number for the file or directory they concern, ECANCELED
// when the poll cancelled, or kTreeUnreachable when the tree can no longer be reached (Failure()
// says why; the run then ends as a cancelled one).
//
// Writing beneath a tree (the copy and move into it) is to join this interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app_settings.h"
#include "engine/exclusion_filter.h"
#include "engine/walk_rules.h"
#include "platform/dir_search.h"
#include "platform/file_digest.h"

namespace dolvanik {

inline constexpr int kTreeUnreachable = -1;

// Asked while a call waits, about every 40 ms, on the waiting thread: true cancels.
using TreePoll = std::function<bool()>;

// The rules of one walk of a scan (engine/walk_rules.h decides with them what is entered).
struct WalkRules {
    bool withSubdirectories = true;
    // Pass 2 with "only directory 1's subdirectories": enter only those that pair with these.
    const Dir1Subdirectories* onlyPairedWith = nullptr;
    AppSettings settings;  // the attribute switches count
    // The run's exclusion patterns, as a filter (a local walk) and as the texts they were made of
    // (a far end makes its own filter of them): the setting's patterns, those of the request,
    // then its lists of one pattern a line.
    const ExclusionFilter* exclusions = nullptr;
    std::vector<std::string> patterns;
    std::vector<std::string> patternLists;
    // Set when the scan lets go of the walk: a choice under way no longer counts.
    const std::atomic<bool>* stop = nullptr;
    // Asked while a listing is waited for.
    TreePoll poll;
};

// The listings of one walk, in the order of a depth-first scan.
class TreeWalk {
  public:
    virtual ~TreeWalk() = default;
    // As platform::TreeReader::Take: the listing of `relativeDir`, the next directory of the walk,
    // and the names of the subdirectories the walk enters, which the scan enters and no others.
    virtual int Take(const std::string& relativeDir, std::vector<platform::DirEntryInfo>& listing,
                     std::vector<std::string>& enter) = 0;
};

struct TreeDigest {
    platform::FileFailure failure = platform::FileFailure::kNone;
    int code = 0;                  // the system's error number of kOpen and kRead
    int64_t bytes = 0;             // read
    platform::AnyDigest digest{};  // kind kNone: the tree knows no digest of the file
};

class TreeSource {
  public:
    virtual ~TreeSource() = default;

    // The files are this machine's: a pair of two of them is compared byte by byte.
    virtual bool IsLocal() const = 0;

    // Starts a walk by `rules`; nullptr, with the message in `error`, when it cannot.
    virtual std::unique_ptr<TreeWalk> Walk(const WalkRules& rules, std::string& error) = 0;
    // What `name` (relative to the tree) leads to.
    virtual int Stat(const std::string& name, platform::DirEntryInfo& info) = 0;

    // Asks for the digest of `name`, which the scan saw with `size` bytes; returns at once, so that
    // many are in flight. The ticket, 0 when the tree cannot be reached. A source may hold the
    // asks back until SendAsked() (or a wait), to send many at once.
    virtual uint32_t AskDigest(const std::string& name, int64_t size) = 0;
    // The asks held back go out now.
    virtual void SendAsked() {}
    // Waits for the answer to `ticket` (each is waited for once).
    virtual int WaitDigest(uint32_t ticket, TreeDigest& answer, const TreePoll& poll) = 0;
    // The bytes of `ticket`'s file hashed so far.
    virtual int64_t DigestProgress(uint32_t ticket) const = 0;
    // Stops every digest in flight; their waits return ECANCELED.
    virtual void Cancel() = 0;

    // The kinds of digest the tree can give (a set of platform::DigestBit): a far end hashes
    // with SHA-256 only, a manifest gives what it holds.
    virtual uint32_t DigestKinds() const {
        return platform::DigestBit(platform::DigestKind::kSha256);
    }
    // The kind the digests asked from now on are to be of, one of DigestKinds().
    virtual void UseDigest(platform::DigestKind) {}

    // A record of a tree as it was (a manifest): nothing of it can be read, copied or written.
    virtual bool IsRecord() const { return false; }

    // Why the tree cannot be reached (German); empty while it can.
    virtual std::string Failure() const { return {}; }
};

// The kind of digest two trees are compared by: the first of the preference that both can give,
// set on both (UseDigest); kNone when they have none in common (a manifest without digests).
platform::DigestKind ChooseDigestKind(TreeSource& tree1, TreeSource& tree2);

// The directory `dir` (ending in the separator) of this machine.
std::unique_ptr<TreeSource> MakeLocalTree(const std::string& dir);

// Opens the tree a directory text names, waiting with `poll`; nullptr with the message in
// `error`. A front end that knows trees on other machines gives its own to the run.
using TreeOpener = std::function<std::unique_ptr<TreeSource>(
    const std::string& dir, const TreePoll& poll, std::string& error)>;

}  // namespace dolvanik
