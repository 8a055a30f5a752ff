// Which records of a result the list shows: the flags shown and a pattern for the names. Every
// command on the rows (sorting, marking, the clipboard, the CSV export, printing, the copy) works
// on the rows shown, so this is the one place that decides what is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compare_entry.h"

namespace dolvanik {

// The bits of the six flags.
inline constexpr uint32_t kSixFlags =
    kFlagOlder | kFlagNewer | kFlagUnequal | kFlagEqual | kFlagOnlyDir1 | kFlagOnlyDir2;

// A pattern for the relative names, made once from what the user typed and then tried on many
// names. Letter case never matters (Unicode simple case folding; bytes that are not UTF-8 stay as
// they are).
// - A plain text matches every name that holds it anywhere ("bericht" matches
//   "Archiv/Bericht 2009.pdf").
// - A text with "*", "?" or "[...]" is a pattern for the whole relative name: "*" stands for any
//   run of characters, "/" included, "?" for one character, "[...]" for one of the characters
//   within ("[a-c]", "[!0-9]" or "[^0-9]" for any other). So "*.txt" finds the text files at
//   every depth, "doku/*" everything below "doku".
// - A backslash takes the next character as it is ("a\[1\].txt"); a "[" without its "]" is a
//   "[" of its own.
// - The empty text matches every name.
class NamePattern {
  public:
    NamePattern() = default;
    explicit NamePattern(std::string_view text);

    const std::string& Text() const { return text_; }
    bool Empty() const { return text_.empty(); }
    bool IsGlob() const { return glob_; }
    bool Matches(std::string_view name) const;

  private:
    struct Range {
        int32_t low, high;  // code points, both ends included
    };
    struct Piece {
        enum Kind { kLiteral, kAnyOne, kAnyRun, kOneOf };
        explicit Piece(Kind k) : kind(k) {}
        Kind kind;
        std::string literal;        // kLiteral: folded UTF-8
        std::vector<Range> ranges;  // kOneOf: as typed and folded
        bool negated = false;       // kOneOf: any character but these
        bool Contains(int32_t c) const;
    };
    bool MatchesGlob(std::string_view folded) const;

    std::string text_;    // as typed
    std::string folded_;  // the plain text, folded
    bool glob_ = false;
    std::vector<Piece> pieces_;
};

// The filter of the list's rows. A record is shown when none of its flags is switched off and
// its name matches the pattern; a record without flag is hidden by no switch.
class RowFilter {
  public:
    uint32_t ShownFlags() const { return shownFlags_; }
    bool FlagShown(uint32_t bit) const { return (shownFlags_ & bit) == bit; }
    void SetFlagShown(uint32_t bit, bool shown);

    const NamePattern& Name() const { return name_; }
    void SetName(std::string_view text) { name_ = NamePattern(text); }

    // True when every record is shown whatever it is.
    bool ShowsEverything() const { return shownFlags_ == kSixFlags && name_.Empty(); }
    bool Shows(const CompareEntry& entry) const {
        return (entry.state & kSixFlags & ~shownFlags_) == 0 &&
               (name_.Empty() || name_.Matches(entry.name));
    }

  private:
    uint32_t shownFlags_ = kSixFlags;
    NamePattern name_;
};

}  // namespace dolvanik
