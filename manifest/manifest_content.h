// The records of a manifest, as its reader found them: checked (names stay beneath the tree,
// none twice) and indexed by the directory that holds them, so that a walk lists a directory of
// the manifest as it would list one on a disk.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/any_digest.h"
#include "platform/dir_search.h"

namespace dolvanik::manifest {

// The size of a file the manifest does not give (a checksum list): its content decides.
inline constexpr int64_t kSizeUnknown = -1;

// The most records a manifest may hold (a bound against a file made to exhaust the memory).
inline constexpr int kMostEntries = 50'000'000;
// The longest line read of a manifest.
// Below libarchive's own bound of a line (64 KiB), so that a longer line is told with its number.
inline constexpr size_t kLongestLine = 60 * 1024;

struct ManifestEntry {
    std::string name;  // relative to the tree, "/" between components
    uint32_t attributes = platform::kAttrArchive;
    uint32_t nanoseconds = 0;
    int64_t size = kSizeUnknown;
    int64_t time = platform::kNoTime;
    platform::AnyDigest digest;  // kind kNone: none given
    bool implied = false;        // a directory only named on the way to an entry
};

class ManifestContent {
  public:
    // Checks `entry` and takes it in; false with the reason (German) in `error` when its name
    // leaves the tree, is given twice, or names a file on the way to another entry. The
    // directories on the way are made when the manifest has no line of their own.
    bool Add(ManifestEntry entry, std::string& error);

    // The entry of `name`; nullptr when there is none.
    const ManifestEntry* Find(std::string_view name) const;
    // The entries in the directory `dir` ("" for the top), in the manifest's order.
    void List(std::string_view dir, std::vector<platform::DirEntryInfo>& listing) const;
    // The kind of digest most of its files carry, as a set of one (platform::DigestBit); 0 when
    // none carries one.
    uint32_t DigestKinds() const;
    size_t Size() const { return entries_.size(); }

  private:
    // Adds the entry of a directory on the way, or checks the one that is there.
    bool Directory(std::string_view name, std::string& error);
    void Insert(ManifestEntry entry);

    std::deque<ManifestEntry> entries_;  // never moves an entry: the indexes hold views
    std::unordered_map<std::string_view, uint32_t> byName_;
    std::unordered_map<std::string_view, std::vector<uint32_t>> children_;
    uint64_t kindCounts_[8] = {};
};

// Whether `name` is a relative path that stays beneath the tree: not empty, not absolute, no
// empty, "." or ".." component, no NUL.
bool NameStaysBeneath(std::string_view name);

// The attributes a file of the tree would have: hidden by its name, read-only by `mode` (when the
// manifest gives one, else -1), a directory, a regular file (archive) or anything else (system).
uint32_t AttributesOf(std::string_view name, int mode, bool directory, bool regular);

// The entries of a manifest read from `fd` by its format; false with the German message in
// `error` (naming `path` and the line or entry).
bool ReadMtree(int fd, const std::string& path, ManifestContent& content, std::string& error);
bool ReadChecksums(int fd, const std::string& path, ManifestContent& content, std::string& error);

}  // namespace dolvanik::manifest
