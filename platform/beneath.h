// Names beneath a directory the user chose, reached without following any symbolic link below it.
// The directory itself may lie behind links (it is the user's choice); a link beneath it is never
// entered, so nothing reached this way lies outside it. Functions return 0 or the system's error
// number.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace dolvanik::platform {

// Opens the directory that holds `relative` beneath `root`, entering each directory of
// `relative` without following a link; `leaf` is the last component of `relative` (a trailing
// separator is ignored). A link on the way fails with ELOOP, a component ".." with EXDEV, a
// `relative` without a last component with EISDIR. The descriptor opened may only be used as
// the starting point of the *at calls.
int OpenParentBeneath(const std::string& root, const std::string& relative, UniqueFd& parent,
                      std::string& leaf);
// The same beneath the directory open as `rootFd` (a tree served to another machine): there an
// absolute `relative` fails with EXDEV and one holding a NUL byte with EINVAL.
int OpenParentBeneathAt(int rootFd, const std::string& relative, UniqueFd& parent,
                        std::string& leaf);

// Opens `relative` ("" or "." for the directory itself) beneath the directory open as `rootFd`
// with the open flags `flags` (O_CLOEXEC is added), never reaching outside it: an absolute name
// and a ".." that would leave the tree fail with EXDEV, a name holding a NUL byte with EINVAL.
// `followLinks`: a link counts as what it leads to as long as that lies beneath `rootFd` (EXDEV
// when it leads out); otherwise any link on the way fails with ELOOP. Where the system has no
// openat2 (before Linux 5.6, or a sandbox that refuses it) the name is walked one component at
// a time, and then every link and every ".." is refused, the stricter choice.
int OpenBeneath(int rootFd, const std::string& relative, int flags, bool followLinks, UniqueFd& fd);
// The component walk OpenBeneath falls back to, by itself (for the tests).
int OpenBeneathByComponents(int rootFd, const std::string& relative, int flags, UniqueFd& fd);

// What stands at `relative` beneath `root`, the name itself not followed either.
enum class NodeKind { kNone, kDirectory, kLink, kOther };
// kNone when nothing stands there or the way to it cannot be taken.
NodeKind KindBeneath(const std::string& root, const std::string& relative);
NodeKind KindBeneathAt(int rootFd, const std::string& relative);

}  // namespace dolvanik::platform
