// The names a comparison leaves out: patterns in the style of a .gitignore file.
//
//   *  ?  [abc]  [!a-z]   within one name (a "*" never crosses a "/")
//   **                    as a whole component: any number of directories, none included
//   trailing "/"          only directories
//   leading "/"           anchored at the compared directory; otherwise the pattern matches
//                         the end of a relative name at any depth ("*.o" matches "a/b/c.o")
//   "\"                   takes the next character as it is
//
// Matching is on the bytes of the relative name, whatever the locale: a name that is not UTF-8
// matches like any other.
//
// Lists of hundreds of thousands of patterns are common (generated ignore files), so the usual
// forms are looked up in hash tables and cost the same however many there are: literal names and
// literal paths ("core", "doc/old", "build/"), anchored literal paths ("/a/b"), and a "*" before
// a literal ending ("*.o"). Only the rest is tried pattern by pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_search.h"

namespace dolvanik {

class ExclusionFilter {
  public:
    // kCompiled sorts the usual forms into hash tables; kEachPattern tries every pattern in turn,
    // which is slow for long lists and serves as the reference the tables are checked against.
    enum class Matching { kCompiled, kEachPattern };

    explicit ExclusionFilter(Matching matching = Matching::kCompiled) : matching_(matching) {}

    // The filter of `patterns`; nothing, with a German message in `error` naming the first
    // pattern that is not valid (an unclosed "[", a "\" at the end, an empty name between two
    // "/", a leading "!").
    static std::optional<ExclusionFilter> Make(const std::vector<std::string>& patterns,
                                               std::string& error,
                                               Matching matching = Matching::kCompiled);

    // Adds `patterns` to the filter; false, with the message as Make gives it, when one is not
    // valid (none of them is added then).
    bool Add(const std::vector<std::string>& patterns, std::string& error);
    // The same with the patterns of the text of a file, one a line (see PatternLines); a long
    // list is taken without a string for each pattern.
    bool AddLines(std::string_view text, std::string& error);

    // The message for the first pattern of `patterns` that is not valid; true when all are.
    // Makes nothing, so it is cheap for a long list.
    static bool Check(const std::vector<std::string>& patterns, std::string& error);
    static bool CheckLines(std::string_view text, std::string& error);

    bool Empty() const { return count_ == 0; }

    // True when `relativeName` ("/" between components, no leading "/") is left out.
    bool Excludes(std::string_view relativeName, bool isDirectory) const;

    // What one name costs to match, in units of about one hash lookup: grows with the patterns
    // that are tried one by one. Lets a long filtering poll for a cancel at a steady pace.
    size_t CostPerName() const { return 1 + eachPattern_.size(); }

  private:
    // A pattern taken apart: its components without the "**" that an unanchored pattern begins
    // with implicitly, and with "**/**" made one "**".
    struct PatternParts {
        bool anchored = false;
        bool directoryOnly = false;
        std::vector<std::string_view> components;
    };
    // Takes `text` apart into `parts`; the id of the text saying why it is not a valid pattern,
    // or 0 when it is.
    static int Parse(std::string_view text, PatternParts& parts);

    struct Pattern {
        std::vector<std::string> components;  // "**" stands for any number of directories
        bool directoryOnly = false;
        bool anchored = false;
        // Compiled: one name pattern at any depth, tried on the last component alone.
        bool lastNameOnly = false;
    };
    // Literal keys, each with the kinds of entry it leaves out, and the lengths the keys come in
    // (components or bytes, ascending). The keys lie in one block of memory and the table is
    // open, so that a list of hundreds of thousands costs a few allocations, not one a key.
    class KeyTable {
      public:
        bool Empty() const { return used_ == 0; }
        // Room for `keys` more keys of `bytes` bytes in all.
        void Reserve(size_t keys, size_t bytes);
        // False when the table cannot take the key (4 GB of keys): the caller tries the pattern
        // as a pattern then.
        bool Insert(std::string_view key, size_t length, bool directoryOnly);
        bool Has(std::string_view key, bool isDirectory) const;
        const std::vector<size_t>& Lengths() const { return lengths_; }

      private:
        struct Slot {
            uint32_t offset = 0;  // of the key in `keys_`
            uint32_t size = 0;
            uint32_t hash = 0;
            uint8_t kinds = 0;  // kAnyKind, kDirectoriesOnly; 0 for an empty slot
        };
        void Rehash(size_t capacity);

        std::string keys_;
        std::vector<Slot> slots_;  // a power of two of them, at most three quarters used
        size_t used_ = 0;
        std::vector<size_t> lengths_;
    };

    template <typename Patterns>
    bool AddEach(const Patterns& patterns, std::string& error);
    template <typename Patterns>
    static bool CheckEach(const Patterns& patterns, std::string& error);
    // The table that takes the pattern of `parts`, with its key and the key's length in the
    // table's measure; nullptr when the pattern is to be tried as a pattern.
    KeyTable* TableFor(const PatternParts& parts, std::string& key, size_t& length);
    bool MatchesEachPattern(std::string_view relativeName, bool isDirectory) const;

    Matching matching_;
    size_t count_ = 0;
    KeyTable paths_;                    // anchored literal paths: the whole relative name
    KeyTable suffixes_;                 // unanchored literal paths: the last components of the name
    KeyTable endings_;                  // "*" and a literal: the last bytes of the last component
    std::vector<Pattern> eachPattern_;  // the other forms
};

// Takes the names `exclusions` leaves out of a listing of `relativeDir` ("" for the top). Asks
// `stop` now and then, at a pace that keeps a long list of patterns answering; false when it
// said to stop (the listing is then only partly filtered, and not to be used).
bool DropExcluded(const ExclusionFilter& exclusions, const std::string& relativeDir,
                  std::vector<platform::DirEntryInfo>& listing, const std::function<bool()>& stop);

// The patterns of the setting `Ausschliessen`: separated by ";", blanks around each removed,
// empty ones dropped.
std::vector<std::string> SplitPatternList(std::string_view list);

// The largest file of patterns that is read (--exclude-from): a larger one is refused rather than
// filling the memory, as an endless one such as /dev/zero would.
inline constexpr size_t kMaxPatternFileBytes = size_t{64} << 20;

// The patterns of a file given to --exclude-from: one a line; blank lines and lines beginning
// with "#" are skipped, a carriage return at the end of a line is dropped.
std::vector<std::string> PatternLines(std::string_view text);

}  // namespace dolvanik
