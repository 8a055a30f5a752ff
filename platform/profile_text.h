// The text of a profile (INI) file, read and changed with the rules of the Windows profile
// functions that the settings were designed around.
//
// Section and key names match without regard to letter case; blanks around keys and values are
// trimmed; a value in matching double quotes keeps its inner text (the writer quotes values that
// begin or end with a blank); integers read as signed decimal with any text after the number
// ignored, no number reads 0. The first line with a key wins. Unknown sections, keys and
// comments are kept, and so is a UTF-8 byte order mark at the start, which is no part of the
// first line.
//
// A profile may be large (other programs' sections, a history of thousands of entries): the
// text is kept as one string, and only the sections asked for are indexed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dolvanik::platform {

// One key written: the section and the key as the caller spelt them, and the line that holds
// the value (see ProfileLine).
struct ProfileWrite {
    std::string section;
    std::string key;
    std::string line;
};

// The upper-cased section, a NUL and the upper-cased key: one text per key, whatever the case.
std::string ProfileKey(std::string_view section, std::string_view key);

// "key=value", the value in double quotes when it begins or ends with a blank or is itself in
// quotes, so that it reads back unchanged.
std::string ProfileLine(std::string_view key, std::string_view value);

// The value of a key line: the text after the first '=', blanks trimmed, one pair of enclosing
// double quotes removed.
std::string_view ProfileLineValue(std::string_view line);

// Parses a profile integer: optional blanks, an optional sign, decimal digits; text after the
// number is ignored; no digits read 0. The value keeps the low 32 bits of the number read.
int32_t ParseProfileInt(std::string_view text);

// The text of `text` with `writes` applied, in their order: a key that exists has its first
// line replaced; a new key goes after the last line of its section's first block that is not
// blank (after the header when there is none); a new section goes at the end, headed by the
// name as first written. Lines end in a line feed (a carriage return before it goes).
std::string ApplyProfileWrites(std::string_view text, const std::vector<ProfileWrite>& writes);

// A profile's text, with the lookup of a key's line.
class ProfileText {
  public:
    void Assign(std::string text);
    const std::string& Text() const { return text_; }

    // The first line of `key` in `section`, without its line end; nothing when the key is not
    // there. The first look into a section reads the whole text once; later ones do not.
    std::optional<std::string_view> FindLine(std::string_view section, std::string_view key);

  private:
    std::string text_;
    // Upper-cased section name -> (upper-cased key -> where its first line begins in `text_`).
    std::unordered_map<std::string, std::unordered_map<std::string, size_t>> sections_;
};

}  // namespace dolvanik::platform
