// The private profile file: an INI file (see profile_text.h for how its text is read and
// changed) that a program keeps its settings in.
//
// The file is read again whenever it changed since the last read, so that what another program
// wrote is seen. Every write replaces the file atomically (temporary file, then rename), with the
// file as it is at that moment and the writes not stored yet, under an advisory lock on
// "<profile>.lock" beside it. Only a regular file is read or written; opens never wait.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/profile_text.h"

namespace dolvanik::platform {

class ProfileFile {
  public:
    explicit ProfileFile(std::string path);

    const std::string& Path() const { return path_; }

    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue);
    int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue);
    // Whether the section holds the key (a write not stored yet counts).
    bool HasKey(std::string_view section, std::string_view key);

    // False when the file cannot be written, or when the value holds a line break, which would
    // let one value write other keys; nothing is stored then.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int32_t value);

    // Between BeginBatch and EndBatch the writes are kept in memory and stored once, at the end
    // (a history of thousands of entries is then one file write, not thousands).
    void BeginBatch();
    bool EndBatch();

  private:
    void LoadIfChanged();
    const std::string* PendingLine(std::string_view section, std::string_view key) const;
    std::optional<std::string_view> FindLine(std::string_view section, std::string_view key);
    bool Store();

    std::string path_;
    ProfileText text_;  // the file as last read or written
    // Writes not stored yet (those of a batch, or of a write that failed), in their order; reads
    // see them. The index maps the upper-cased section and key to the last of them.
    std::vector<ProfileWrite> pending_;
    std::unordered_map<std::string, size_t> pendingIndex_;
    bool loaded_ = false;
    struct timespec loadedTime_ = {};
    off_t loadedSize_ = -1;
    ino_t loadedInode_ = 0;
    int batchDepth_ = 0;
};

// The profile of the program: `<base name>.INI` in $XDG_CONFIG_HOME (default ~/.config).
std::string DefaultProfilePath(std::string_view programBaseName);

}  // namespace dolvanik::platform
