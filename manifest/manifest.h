// A tree as it was: a manifest file that records, for every file of a tree, its name, size, time
// and digest, read as one more place a tree can be (engine/tree_source.h) and written from any
// tree. Read-only: nothing is ever read, copied or written beneath the names it holds.
//
//   manifest.h            this map; recognising a manifest, opening it as a tree, writing one
//   manifest_content.h    the records of a manifest, checked and indexed by directory
//   read_mtree.cpp        BSD mtree, read through libarchive
//   read_checksums.cpp    checksum lists of sha256sum and its kin (sha512, sha1, md5; --tag)
//   manifest_tree.cpp     the tree source over the records: walk, stat, digests from the file
//   write_mtree.cpp       the mtree of a tree (a directory here or on another machine)
//
// Formats read, recognised by content: an mtree ("#mtree" on its first line, or what
// libarchive's mtree reader takes), else a checksum list ("HASH  name", "HASH *name", a leading
// "\" where the name holds "\n" or "\\", and "SHA256 (name) = HASH"). Each line is read with a
// bound, names leaving the tree ("..", absolute) and names given twice are refused with the
// line (or entry) they stand on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/compare_request.h"
#include "engine/progress_sink.h"
#include "engine/tree_source.h"

namespace dolvanik::manifest {

// Whether `path` (a directory text of this machine) names a regular file, which a comparison
// then reads as a manifest.
bool IsManifestPath(const std::string& path);

// The manifest at `path` as a tree; nullptr with the German message in `error` when it cannot be
// read or is not a manifest.
std::unique_ptr<TreeSource> OpenManifest(const std::string& path, std::string& error);

// Writes the mtree of `tree`, walked by `rules` (the attribute switches and exclusions of a
// comparison; every file the comparison would take), to `out`: type, mode, size, time with
// nanoseconds and sha256digest of each file, the directories as libarchive's mtree writer gives
// them. The sink is told of the walk's files as a scan's, then of the bytes hashed, as a run's
// content phase. Returns 0; ECANCELED when the poll cancelled; kTreeUnreachable; or the error
// number of a failed write. Files that cannot be read are told to the sink as failures and left
// out; `unreadable` counts them.
int WriteMtree(TreeSource& tree, const WalkRules& rules, std::FILE* out, ProgressSink* sink,
               std::string& error, int& unreadable);

// WriteMtree into the file `path`, written unnamed in its directory and given the name only when
// complete and flushed: a failure, a cancel or a killed program leaves what stood there.
// Returns as WriteMtree; `path` names no file it could make: the error number, `error` empty.
int WriteMtreeFile(TreeSource& tree, const WalkRules& rules, const std::string& path,
                   ProgressSink* sink, std::string& error, int& unreadable);

// The walk rules of a comparison of `request` for one tree: the attribute switches, the
// exclusions (`exclusions`, made of the request's patterns), subdirectories or not.
WalkRules ManifestRules(const CompareRequest& request, const ExclusionFilter* exclusions);

}  // namespace dolvanik::manifest
