// The private profile file: an INI file read and written with the rules of the Windows profile
// functions that the settings were designed around.
//
// Section and key names match without regard to letter case; blanks around keys and values are
// trimmed; a value in matching double quotes keeps its inner text (the writer quotes values that
// begin or end with a blank); integers read as signed decimal with any text after the number
// ignored, no number reads 0, a missing key reads the default. Unknown sections, keys and
// comments are kept. Every write replaces the file atomically (temporary file, then rename).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dolvanik::platform {

class ProfileFile {
  public:
    explicit ProfileFile(std::string path);

    const std::string& Path() const { return path_; }

    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue);
    int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue);

    // False when the file cannot be written, or when the value holds a line break, which would
    // let one value write other keys; nothing is stored then.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int32_t value);

    // Between BeginBatch and EndBatch the writes are kept in memory and stored once, at the end
    // (a history of thousands of entries is then one file write, not thousands).
    void BeginBatch();
    bool EndBatch();

  private:
    // The lines as they stand in the file, without their line ends. A list, so that a line
    // added in the middle leaves every other line where the indexes below point.
    using Lines = std::list<std::string>;

    void LoadIfChanged();
    void Parse(std::string_view content);
    void Clear();
    bool Store();
    const std::string* Find(std::string_view section, std::string_view key);

    std::string path_;
    Lines lines_;
    // Upper-cased section, NUL, upper-cased key -> the first line with that key.
    std::unordered_map<std::string, Lines::iterator> keyIndex_;
    // Upper-cased section -> the last line of its first block that is not blank (its header
    // when it has none): where a new key of that section goes.
    std::unordered_map<std::string, Lines::iterator> sectionEnd_;
    bool loaded_ = false;
    struct timespec loadedTime_ = {};
    off_t loadedSize_ = -1;
    ino_t loadedInode_ = 0;
    int batchDepth_ = 0;
    bool batchDirty_ = false;
};

// Parses a profile integer: optional blanks, an optional sign, decimal digits; text after the
// number is ignored; no digits read 0. The value keeps the low 32 bits of the number read.
int32_t ParseProfileInt(std::string_view text);

// The profile of the program: `<base name>.INI` in $XDG_CONFIG_HOME (default ~/.config).
std::string DefaultProfilePath(std::string_view programBaseName);

}  // namespace dolvanik::platform
