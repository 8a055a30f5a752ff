// Copying, moving and creating directories for the transfer of marked files. Each operation
// returns 0 on success or the system's error number; none of them ever leaves a half-written
// file under a target name or removes a source before its copy is complete. Only a regular file
// is copied or moved (EISDIR for a directory, EINVAL for a fifo, socket or device); opening the
// source never blocks.
//
// A target is given as the target directory (directory 2, which may lie behind links: it is the
// user's choice) and a `name` beneath it, whose directories are entered without following any
// link (platform/beneath.h): a link there fails with ELOOP, so nothing is ever written outside
// the target directory.
#pragma once

#include <string>

namespace dolvanik::platform {

// Copies `source` to `name` beneath `targetDir`, replacing an existing target whole or not at
// all: the data goes into a temporary file in the target's directory, is flushed, and then takes
// the target's name. Only the source's data is copied: its holes stay holes. Permission bits and
// the last-write time are taken over. A source that changes while it is copied fails (EAGAIN).
// A symbolic link to a file standing at the target name is replaced, never written through; one
// to a directory fails as the directory would (EISDIR). A read-only target (its owner may not
// write it) is not replaced (EACCES), whoever copies.
int CopyFileReplacing(const std::string& source, const std::string& targetDir,
                      const std::string& name);

// Moves `source` to `name` beneath `targetDir`; an existing target is never replaced (EEXIST).
// Across file systems the file is copied and flushed in a temporary file beside the target, put
// in place without replacing anything, and only then is the source deleted. If any step fails,
// the source stays and nothing is left at the target. A symbolic link moves as the link only when
// it leads from its new place to the file it led to (an absolute one always does); otherwise it
// moves as a copy of that file, and the link goes once the copy is in place.
int MoveFileNoReplace(const std::string& source, const std::string& targetDir,
                      const std::string& name);

// Creates one directory (its parent must exist), links followed: for the target directory's own
// path.
int CreateDirectory(const std::string& path);

// Creates the directory `name` beneath `targetDir` (its parent must exist there).
int CreateDirectoryBeneath(const std::string& targetDir, const std::string& name);

}  // namespace dolvanik::platform
