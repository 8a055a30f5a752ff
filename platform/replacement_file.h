// Writing a file whole or not at all, for the copy and for the profile: the content goes into a
// new file in the target's directory, which takes the target's name only when it is complete.
// Failures are the system's error numbers (0: none).
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace dolvanik::platform {

// Renames without replacing an existing name (EEXIST).
int RenameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to);

// The new file. It is unnamed (O_TMPFILE) while it is written, so that nothing is left behind
// whatever happens to the process, and gets a name only when it is complete. Where the file
// system has no unnamed files, it is a named one that is removed again on every way out unless
// it was put in place.
class ReplacementFile {
  public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the file in `dir`, which must stay open while this object lives.
    int Create(int dir);
    int Fd() const { return fd_.Get(); }
    // Gives the complete file the name `leaf` in its directory, replacing what stands there or
    // not (EEXIST).
    int Place(const std::string& leaf, bool replace);
    // Takes the file placed under `leaf` away again, if `leaf` still names it.
    void Unplace(const std::string& leaf);

  private:
    int Link(const std::string& name) const;

    int dir_ = -1;
    UniqueFd fd_;
    std::string name_;  // the named temporary file's name, while it bears its own
};

}  // namespace dolvanik::platform
