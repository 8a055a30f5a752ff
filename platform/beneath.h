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

// What stands at `relative` beneath `root`, the name itself not followed either.
enum class NodeKind { kNone, kDirectory, kLink, kOther };
// kNone when nothing stands there or the way to it cannot be taken.
NodeKind KindBeneath(const std::string& root, const std::string& relative);

}  // namespace dolvanik::platform
