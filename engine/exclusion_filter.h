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
#include "platform/huge_pages.h"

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
        // Compiled: what a name must have for fnmatch to be asked at all. The last component
        // of a one-name pattern begins with `prefix`, holds `inner` and ends in `lastByte`;
        // some component of a name that another pattern matches is `component` (each empty or
        // 0 when nothing is known).
        std::string prefix;
        std::string inner;
        char lastByte = 0;
        std::string component;
    };
    void Prepare(Pattern& pattern) const;
    // The literal keys of one form, found by their hash, and the lengths they come in
    // (components or bytes, ascending). The keys themselves lie in the filter's `keys_`, each
    // behind a header (KeyHeader in the source) that also holds the kinds of entry it leaves
    // out. A slot is eight bytes and a list's keys are put in once it is read whole, so that
    // hundreds of thousands of them take few allocations and little memory to touch.
    class KeyTable {
      public:
        bool Empty() const { return used_ == 0; }
        const std::vector<size_t>& Lengths() const { return lengths_; }
        void NoteLength(size_t length);
        // Room for `more` keys besides those in the table.
        void Reserve(size_t more);
        // Puts the key at `at` of `keys` into the table; a key already there takes its kinds.
        void Put(platform::LargeString& keys, size_t at, uint32_t hash);
        // Asks the processor for the slot where a key of `hash` goes, before Put.
        void Prefetch(uint32_t hash) const {
            if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)], 1);
        }
        // The kinds of `key` (0 when the table does not have it).
        uint8_t Kinds(std::string_view keys, std::string_view key) const;

      private:
        struct Slot {
            uint32_t at = 0;  // the key's header in the keys, plus one; 0 for an empty slot
            uint32_t hash = 0;
        };
        platform::LargeVector<Slot> slots_;  // a power of two of them, at most three quarters used
        size_t used_ = 0;
        std::vector<size_t> lengths_;
    };
    enum TableId : uint8_t { kPaths, kSuffixes, kExtensions, kEndings, kTables };

    template <typename Patterns>
    bool AddEach(const Patterns& patterns, std::string& error);
    // The table that takes the pattern of `parts`, and its key; kTables when the pattern is to
    // be tried as a pattern.
    TableId TableFor(const PatternParts& parts, std::string& key) const;
    bool Has(TableId table, std::string_view key, bool isDirectory) const;
    bool MatchesEachPattern(std::string_view relativeName, bool isDirectory) const;

    Matching matching_;
    size_t count_ = 0;
    // kPaths: anchored literal paths, the whole relative name. kSuffixes: unanchored literal
    // paths, the last components of the name. kExtensions: "*" and a literal "." ending without
    // another ".", what lies from the last "." of the last component. kEndings: "*" and another
    // literal, the last bytes of the last component.
    KeyTable tables_[kTables];
    platform::LargeString keys_;        // every key of the tables, each behind its header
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
