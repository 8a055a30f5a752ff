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
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dolvanik {

class ExclusionFilter {
  public:
    // The filter of `patterns`; nothing, with a German message in `error` naming the first
    // pattern that is not valid (an unclosed "[", a "\" at the end, an empty name between two
    // "/", a leading "!").
    static std::optional<ExclusionFilter> Make(const std::vector<std::string>& patterns,
                                               std::string& error);

    bool Empty() const { return patterns_.empty(); }

    // True when `relativeName` ("/" between components, no leading "/") is left out.
    bool Excludes(std::string_view relativeName, bool isDirectory) const;

  private:
    struct Pattern {
        std::vector<std::string> components;  // "**" stands for any number of directories
        bool directoryOnly = false;
        bool anchored = false;
    };
    std::vector<Pattern> patterns_;
};

// The patterns of the setting `Ausschliessen`: separated by ";", blanks around each removed,
// empty ones dropped.
std::vector<std::string> SplitPatternList(std::string_view list);

// The patterns of a file given to --exclude-from: one a line; blank lines and lines beginning
// with "#" are skipped, a carriage return at the end of a line is dropped.
std::vector<std::string> PatternLines(std::string_view text);

}  // namespace dolvanik
