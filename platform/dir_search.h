// Reading one directory: the entries with the attributes, sizes and times the scan works with.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct stat;

namespace dolvanik::platform {

// Attribute bits of a directory entry. This platform keeps no archive bit and no hidden flag,
// so they are derived: see ListDirectory.
inline constexpr uint32_t kAttrReadOnly = 0x01;
inline constexpr uint32_t kAttrHidden = 0x02;
inline constexpr uint32_t kAttrSystem = 0x04;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;

// The last-write time of a file whose file system keeps none (it reports 0). Every other value,
// negative ones too, is a time.
inline constexpr int64_t kNoTime = -1;

struct DirEntryInfo {
    std::string name;  // raw bytes as the file system holds them
    uint32_t attributes = 0;
    // The fraction of the last-write second, for those who need it (a far end sends it); it sits
    // in what would be padding, so a listing takes no more memory for it.
    uint32_t lastWriteNanoseconds = 0;
    int64_t size = 0;
    int64_t lastWriteTime = kNoTime;  // whole seconds since the epoch
};

// Lists the directory `dir` (a path, with or without a trailing separator) in the file system's
// order, without "." and "..". A symbolic link counts as what it points to, except that a link
// to a directory is left out (it is never entered, so no walk can loop) and so is a dangling
// link. Attributes: directory; read-only when the owner may not write; hidden when the name
// begins with "."; system for anything that is neither a regular file nor a directory; archive
// for every regular file. Entries that vanish while the directory is read are left out.
//
// The whole listing is read before it is returned, so a walk holds no open directory while it
// descends and any depth of tree can be read. Returns 0, or the system's error number when the
// directory cannot be opened or read (missing, no rights, not a directory); `entries` is then
// empty.
int ListDirectory(const std::string& dir, std::vector<DirEntryInfo>& entries);

// The names of the subdirectories among `entries`, in their order.
std::vector<std::string> SubdirectoryNames(const std::vector<DirEntryInfo>& entries);

// The one entry at `path`, with the attributes, size and time ListDirectory gives it (a link
// counts as what it points to; the hidden attribute is read from the last component). Returns 0,
// or the system's error number when nothing can be found there (ENOENT also for a dangling link).
int StatEntry(const std::string& path, DirEntryInfo& info);
// The attributes, size and times of `info` (whose name is set) from a stat of what the entry
// leads to, by the rules of ListDirectory.
void DescribeEntry(const struct stat& st, DirEntryInfo& info);

// ListDirectory for `relativeDir` ("" for the root) beneath the directory open as `rootFd`, never
// looking outside it: the directory is reached without following any link (ELOOP, and EXDEV for a
// ".." that leaves the tree), and a link in it counts as what it leads to only while that lies
// beneath `rootFd`; a link that leads out of the tree is left out as a dangling one is. `stop`,
// when given, ends a long listing early (ECANCELED).
int ListDirectoryBeneath(int rootFd, const std::string& relativeDir,
                         std::vector<DirEntryInfo>& entries,
                         const std::atomic<bool>* stop = nullptr);

}  // namespace dolvanik::platform
