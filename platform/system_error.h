// How the operating-system layer reports failures: a function that can fail returns the system's
// error number (0 on success) and hands what it produces back through a reference parameter; a
// class does the same in each of its operations. The number is taken from errno right where the
// failing call returns and travels only as this value: no caller reads errno after a call of this
// layer. Questions (PathExists, KindBeneath) answer with their result, and so do the profile's
// writes and the lock, whose callers only learn whether it worked. One exception stays:
// StreamFile, the first comparison algorithm's reader, throws FileException (see there).
#pragma once

#include <string>

namespace dolvanik::platform {

// The system's text for an error number in the user's language; empty when the system has no
// text for it.
std::string SystemErrorText(int code);

}  // namespace dolvanik::platform
